#include "platform/browser/site/TopFrameTakeover.h"

#include "platform/browser/site/HistorySteps.h"
#include "platform/browser/site/ProgramLoads.h"

#include <algorithm>

namespace platform {

namespace {

// Enough for the navigations of a page's frames while the top frame's
// load waits for its answer; the oldest are forgotten first.
constexpr std::size_t kAskedLimit = 32;

WebKitBackForwardListItem* CurrentItem(WebKitWebView* view) {
  return webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
}

bool IsEmptyPage(const char* uri) { return uri != nullptr && g_str_has_prefix(uri, "about:"); }

}  // namespace

TopFrameTakeover::TopFrameTakeover(WebKitWebView* view, const Site& site, UserActions& actions)
    : view_(view), site_(site), actions_(actions) {}

void TopFrameTakeover::Asked(const char* uri, bool redirect, bool vouched) {
  NoteUse();
  if (asked_.size() == kAskedLimit) {
    asked_.pop_front();
  }
  asked_.push_back({uri, redirect, vouched});
}

void TopFrameTakeover::NoteUse() {
  // The user's action reached the frame's document before anything it set
  // off, while the page it is in is the history's current entry.
  WebKitBackForwardListItem* page = CurrentItem(view_);
  if (actions_.TakeUseOfOtherSite() && page != nullptr) {
    usedPages_.insert(page);
  }
}

void TopFrameTakeover::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) {
    NoteUse();
    // The engine tells of the top frame's load right after it asked about
    // its navigation; the view's address is still the old page's when a
    // page's script started it.
    load_ = Load{};
    load_.fromUsedPage = usedPages_.contains(CurrentItem(view_));
    if (!asked_.empty()) {
      load_.start = asked_.back();
    }
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    const char* uri = webkit_web_view_get_uri(view_);
    if (IsTakeover(uri) && IsEmptyPage(uri)) {
      TakeBack();
    } else if (uri != nullptr) {
      shown_ = uri;
    }
    load_ = Load{};
    ForgetLeftPages();
  } else if (event == WEBKIT_LOAD_FINISHED) {
    load_ = Load{};  // Also after a refused load, which never commits.
  }
}

bool TopFrameTakeover::IsTakeover(const char* uri) {
  if (!load_.judged) {
    load_.judged = true;
    load_.takeover = load_.fromUsedPage && IsUnvouched(uri);
  }
  return load_.takeover;
}

bool TopFrameTakeover::IsUnvouched(const char* uri) const {
  if (uri == nullptr || !(site_.Contains(uri) || IsEmptyPage(uri))) {
    return false;  // Another site's page: the filter keeps it out.
  }
  const auto asking = std::find_if(asked_.rbegin(), asked_.rend(),
                                   [&](const Asking& entry) { return entry.uri == uri; });
  if (asking == asked_.rend()) {
    return false;  // Not asked about: from the engine's memory of pages.
  }
  // A redirect is what the load's first navigation asked for.
  const Asking& first = asking->redirect && load_.start.has_value() ? *load_.start : *asking;
  return !first.vouched;
}

bool TopFrameTakeover::Refuse(WebKitResponsePolicyDecision* decision) {
  // Asked before the new document commits: refused, the old one stays as
  // the user left it.
  const char* uri =
      webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision) || !IsTakeover(uri)) {
    return false;
  }
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

void TopFrameTakeover::ForgetLeftPages() {
  // An entry the history no longer holds cannot come back, and its
  // address may be reused for a new one.
  if (usedPages_.empty()) {
    return;
  }
  const auto entries = history_steps::Entries(view_);
  const std::set<const void*> held(entries.begin(), entries.end());
  std::erase_if(usedPages_, [&](const void* page) { return !held.contains(page); });
}

void TopFrameTakeover::TakeBack() {
  if (shown_.empty()) {
    return;
  }
  // Back to the entry the user was on, from the engine's memory of pages
  // where it still has it; a frame that replaced that entry leaves only
  // its address to load again.
  WebKitBackForwardListItem* back =
      webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(view_));
  if (back != nullptr && shown_ == webkit_back_forward_list_item_get_uri(back)) {
    webkit_web_view_go_back(view_);
    return;
  }
  program_loads::Expect(view_, shown_);
  webkit_web_view_load_uri(view_, shown_.c_str());
}

}  // namespace platform
