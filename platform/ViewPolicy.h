#pragma once

#include "SignalHandlers.h"
#include "StoppedPage.h"

#include <webkit2/webkit2.h>

namespace platform {

class PopupWindows;

// What the program answers when the page in a view asks for more than being
// drawn: a new window opens as a popup of the same session, a response the view
// cannot show is downloaded, and when the view's web process stops, a page of
// ours takes the page's place.
class ViewPolicy {
 public:
  ViewPolicy(WebKitWebView* view, PopupWindows& popups);
  ViewPolicy(const ViewPolicy&) = delete;
  ViewPolicy& operator=(const ViewPolicy&) = delete;

 private:
  static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer);

  PopupWindows& popups_;
  SignalHandlers handlers_;
  StoppedPage stopped_;
};

}  // namespace platform
