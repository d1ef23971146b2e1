#pragma once

#include "platform/browser/site/Site.h"
#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit-web-extension.h>

#include <optional>
#include <string>

namespace platform {

// Inside each web process: tells the site's documents from the others and
// takes from every document that is not the site's, before any script of
// it runs, what a page of another site may not have: new windows, the
// page's boxes and printing. It also reports each of the user's actions to
// the view, saying whether it went to a document of the site, so that the
// program can judge what the action brings about by who got it, and where a
// document of the site sends the top frame, which the view cannot tell
// from where a frame of another site sends it.
class FrameGuard {
 public:
  // origin: the site's, as the program was built for it. Without a usable
  // origin no document counts as the site's.
  FrameGuard(WebKitWebExtension* extension, const std::string& origin);
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

  // Whether the frame's document is the site's.
  bool IsSite(WebKitFrame* frame) const;
  // The world our scripts run in.
  WebKitScriptWorld* World() const { return world_.get(); }

 private:
  struct Reporter {
    WebKitWebExtension* extension;
    guint64 page;
    bool site;
  };

  static void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page,
                                    WebKitFrame* frame, gpointer self);
  void Guard(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame);
  bool IsSite(JSCContext* own) const;
  void ReportActions(JSCContext* own, WebKitWebPage* page, bool site);
  static void Report(Reporter* reporter);
  void ReportNavigations(JSCContext* own, WebKitWebPage* page);
  static void ReportNavigation(const char* uri, gboolean form, Reporter* reporter);
  // Runs the script, a function, with the report function.
  static void Install(JSCContext* own, const char* script, JSCValue* report, const char* what);
  static void Evaluate(JSCContext* context, const char* script, const char* what);
  // Tells of the exception a script of ours left in the context, if any.
  static void WarnOfException(JSCContext* context, const char* what);

  WebKitWebExtension* extension_;
  std::optional<Site> site_;
  // Our own script world: the page's scripts see nothing of it.
  GObjectPtr<WebKitScriptWorld> world_;
};

}  // namespace platform
