#pragma once

#include "platform/browser/DesktopNotifications.h"
#include "platform/browser/PrivateFolder.h"
#include "platform/browser/Site.h"
#include "platform/browser/SiteFilter.h"
#include "platform/downloads/Downloads.h"
#include "platform/form/Resources.h"
#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace platform {

// The browser session both panes share: cookies, cache and web storage kept
// on disk under the program's XDG data and cache folders, so that a login
// survives a restart and counts in every pane.
//
// A second copy running beside the first shares the cookie store (SQLite
// copes with two writers) but keeps its cache and web storage in its private
// folder: those stores are not made to be opened by two engines at once.
// Where the folders cannot be written, the session lives in memory only.
// The folders are the user's alone.
//
// It belongs to the application and outlives every window: its folders are
// given up only once the engine's processes have let go of them. It also
// holds what every view of the session shares: the downloads, the desktop
// notifications, and the pages of ours that a view may show.
class WebSession {
 public:
  // applicationId: the program's, which names its icon and launcher entry.
  // site: the service's site, the one the session's views stay on.
  WebSession(const std::string& programName, const std::string& applicationId,
             const Resources& stored, Site site);
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;
  ~WebSession();

  WebKitWebContext* Context() const { return context_.get(); }
  const Site& ServiceSite() const { return site_; }
  // The filter that keeps the views' top frames on the site; nullptr if the
  // engine could not make it.
  WebKitUserContentFilter* TopFrameFilter() const { return filter_->Filter(); }
  Downloads& SessionDownloads() const { return *downloads_; }
  // The desktop notifications from the pages of the site.
  DesktopNotifications& Notifications() const { return *notifications_; }
  // The page a view shows in place of one whose web process stopped.
  const std::string& StoppedPageHtml() const { return stoppedPageHtml_; }
  // The page a view shows in place of one that could not be loaded, with
  // marks for what went wrong.
  const std::string& FailedPageHtml() const { return failedPageHtml_; }

 private:
  struct Folders {
    std::filesystem::path data;
    std::filesystem::path cache;
  };

  bool ClaimFolders(const Folders& shared);
  GObjectPtr<WebKitWebsiteDataManager> CreateDataManager(const Folders& shared);
  static GObjectPtr<WebKitWebsiteDataManager> CreateMemoryDataManager();
  static void KeepCookies(WebKitWebsiteDataManager* manager, const Folders& shared);

  std::string programName_;
  Site site_;
  UniqueFd lock_;
  // Goes last, once the engine has let go of what it holds.
  PrivateFolder privateFolder_;
  std::unique_ptr<SiteFilter> filter_;
  GObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<Downloads> downloads_;
  std::unique_ptr<DesktopNotifications> notifications_;
  std::string stoppedPageHtml_;
  std::string failedPageHtml_;
};

}  // namespace platform
