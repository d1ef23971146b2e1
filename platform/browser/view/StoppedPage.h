#pragma once

#include "platform/glib/GLibPtr.h"

#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace platform {

// What a view shows when its web process stops (crashed, ran out of memory,
// or was ended): a short page of ours, stored with the program, that says
// so, with a button that loads the page again. A reload of the view does
// the same, and loading the page again puts the history back as it was,
// without our page in it.
class StoppedPage : public sigc::trackable {
 public:
  // html: the page of ours, which stays the caller's.
  StoppedPage(WebKitWebView* view, const std::string& html);
  StoppedPage(const StoppedPage&) = delete;
  StoppedPage& operator=(const StoppedPage&) = delete;

  // While our page is shown, a reload of the view loads the stopped page
  // again; returns whether it took the decision.
  bool TakeReload(WebKitNavigationPolicyDecision* decision);
  // The view's web process stopped: our page takes its page's place.
  void Show();
  void LoadChanged(WebKitLoadEvent event);

 private:
  void LoadAgain();

  WebKitWebView* view_;
  const std::string& html_;
  // The history as it was when the page stopped, while our page is shown.
  CPtr<WebKitWebViewSessionState, webkit_web_view_session_state_unref> history_;
  bool showing_ = false;
};

}  // namespace platform
