#pragma once

#include "platform/browser/PageDialogs.h"
#include "platform/browser/PageNotifications.h"
#include "platform/browser/StoppedPage.h"
#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

namespace platform {

class PopupWindows;

// What the program answers when the page in a view asks for more than being
// drawn: a new window opens as a popup of the same session, a permission is
// refused (a page of the site may show desktop notifications), a response
// the view cannot show is downloaded, dialogs are boxes above the window,
// and when the view's web process stops, a page of ours takes the page's
// place.
class ViewPolicy {
 public:
  ViewPolicy(WebKitWebView* view, PopupWindows& popups);
  ViewPolicy(const ViewPolicy&) = delete;
  ViewPolicy& operator=(const ViewPolicy&) = delete;

 private:
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static bool DecideResponse(WebKitResponsePolicyDecision* decision);
  static gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                      gpointer self);

  PopupWindows& popups_;
  SignalHandlers handlers_;
  StoppedPage stopped_;
  PageDialogs dialogs_;
  PageNotifications notifications_;
};

}  // namespace platform
