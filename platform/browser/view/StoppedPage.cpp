#include "platform/browser/view/StoppedPage.h"
#include "platform/browser/site/ProgramAsks.h"

#include <glibmm/main.h>

namespace platform {

StoppedPage::StoppedPage(WebKitWebView* view, const std::string& html) : view_(view), html_(html) {}

void StoppedPage::LoadChanged(WebKitLoadEvent event) {
  if (event != WEBKIT_LOAD_COMMITTED) {
    return;
  }
  // The first commit after a stop is our page; any later one replaced it.
  if (showing_) {
    showing_ = false;
  } else {
    history_.reset();
  }
}

void StoppedPage::Show() {
  // The engine keeps no record of a page whose process stopped: our page
  // goes into the history as a new entry. The history without it is kept
  // for when the page is loaded again.
  history_.reset(webkit_web_view_get_session_state(view_));
  showing_ = true;
  // Our page has the stopped page's address, so that what loads it again
  // (and the engine's own reload) asks for that page.
  const char* shown = webkit_web_view_get_uri(view_);
  const char* uri = shown != nullptr ? shown : "about:blank";
  program_asks::LoadOurPage(view_, html_, uri);
}

bool StoppedPage::TakeReload(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  if (history_ == nullptr ||
      webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_RELOAD) {
    return false;
  }
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  // Not from inside the engine's question.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &StoppedPage::LoadAgain));
  return true;
}

void StoppedPage::LoadAgain() {
  if (history_ == nullptr) {
    return;
  }
  webkit_web_view_restore_session_state(view_, history_.get());
  history_.reset();
  WebKitBackForwardListItem* current =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
  if (current != nullptr) {
    program_asks::GoTo(view_, current);
  } else {
    program_asks::Reload(view_);  // Stopped before its first page: nothing to restore.
  }
}

}  // namespace platform
