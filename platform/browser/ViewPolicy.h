#pragma once

#include "platform/browser/FailedLoadPage.h"
#include "platform/browser/PageDialogs.h"
#include "platform/browser/PageNotifications.h"
#include "platform/browser/SiteNavigation.h"
#include "platform/browser/StoppedPage.h"
#include "platform/browser/UserActions.h"
#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

namespace platform {

class PopupWindows;

// What the program answers when the page in a view asks for more than being
// drawn: the view stays on the service's site, a new window opens as a
// popup of the same session when the user asked for one on the site, a
// permission and a full screen are refused (a page of the site may show
// desktop notifications), a response the view cannot show is downloaded,
// dialogs are boxes above the window, and when the view's web process
// stops, a page of ours takes the page's place.
class ViewPolicy {
 public:
  ViewPolicy(WebKitWebView* view, PopupWindows& popups);
  ViewPolicy(const ViewPolicy&) = delete;
  ViewPolicy& operator=(const ViewPolicy&) = delete;

 private:
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                               gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static bool DecideResponse(WebKitResponsePolicyDecision* decision);
  static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                      gpointer self);

  PopupWindows& popups_;
  SignalHandlers handlers_;
  StoppedPage stopped_;
  FailedLoadPage failed_;
  PageDialogs dialogs_;
  PageNotifications notifications_;
  UserActions actions_;
  SiteNavigation navigation_;
};

}  // namespace platform
