#pragma once

#include "platform/base/Resources.h"
#include "platform/base/UserSettings.h"
#include "platform/browser/capture/CaptureDecisions.h"
#include "platform/browser/engine/EnginePreconditions.h"
#include "platform/browser/notifications/SiteNotifications.h"
#include "platform/browser/session/FileLock.h"
#include "platform/browser/session/PrivateFolder.h"
#include "platform/browser/site/Site.h"
#include "platform/browser/site/SiteFilter.h"
#include "platform/browser/view/ViewServices.h"
#include "platform/downloads/Downloads.h"
#include "platform/glib/GLibPtr.h"

#include <sigc++/connection.h>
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
// notifications, and the pages of ours that a view may show; the views get
// these as a bundle of references, never the session itself, and the
// settings the views keep for the user, under the XDG config folder.
class WebSession {
 public:
  // How the program is known.
  struct Program {
    // Names its folders: "zolvat-x-change".
    std::string name;
    // What the user reads, as on its window: "Zolvat X change".
    std::string displayName;
    // Names its icon and launcher entry.
    std::string applicationId;
  };

  // site: the service's site, the one the session's views stay on.
  // engine: made first; the session is made only where the engine can run.
  WebSession(const EnginePreconditions& engine, const Program& program, const Resources& stored,
             Site site);
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;
  ~WebSession();

  WebKitWebContext* Context() const { return context_.get(); }
  const Site& ServiceSite() const { return site_; }
  Downloads& SessionDownloads() const { return *downloads_; }
  // The desktop notifications from the pages of the site.
  SiteNotifications& Notifications() const { return *notifications_; }
  // What each view of the session is given.
  ViewServices Services() const;

 private:
  struct Folders {
    std::filesystem::path data;
    std::filesystem::path cache;
  };

  bool ClaimFolders(const Folders& shared);
  GObjectPtr<WebKitWebsiteDataManager> CreateDataManager(const Folders& shared);
  static GObjectPtr<WebKitWebsiteDataManager> CreateMemoryDataManager();
  static void KeepCookies(WebKitWebsiteDataManager* manager, const Folders& shared);

  Site site_;
  // A copy: the views' error boxes may outlive the application's.
  Resources stored_;
  FileLock lock_;
  // Goes last, once the engine has let go of what it holds.
  PrivateFolder privateFolder_;
  std::unique_ptr<SiteFilter> filter_;
  GObjectPtr<WebKitWebContext> context_;
  sigc::connection spellChecking_;
  std::unique_ptr<Downloads> downloads_;
  std::unique_ptr<SiteNotifications> notifications_;
  std::string stoppedPageHtml_;
  std::string failedPageHtml_;
  std::unique_ptr<UserSettings> settings_;
  std::unique_ptr<CaptureDecisions> captureDecisions_ = std::make_unique<CaptureDecisions>();
};

}  // namespace platform
