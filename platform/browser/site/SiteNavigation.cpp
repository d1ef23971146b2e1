#include "platform/browser/site/SiteNavigation.h"

#include "platform/browser/site/HistorySteps.h"
#include "platform/browser/site/ProgramLoads.h"
#include "platform/browser/site/SiteFilter.h"
#include "platform/desktop/DefaultProgram.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

// Enough for the navigations of a page's frames between two loads of the
// top frame; the oldest are forgotten first.
constexpr std::size_t kPassedLimit = 32;

std::string SchemeOf(const char* uri) {
  const char* scheme = g_uri_peek_scheme(uri);  // Already in lower case.
  return scheme != nullptr ? scheme : "";
}

}  // namespace

SiteNavigation::SiteNavigation(WebKitWebView* view, const Site& site,
                               WebKitUserContentFilter* filter, UserActions& actions)
    : view_(view),
      site_(site),
      filtered_(filter != nullptr),
      actions_(actions),
      flow_(view, site, filter),
      takeover_(view, site, actions) {}

void SiteNavigation::LoadChanged(WebKitLoadEvent event) {
  takeover_.LoadChanged(event);
  if (event == WEBKIT_LOAD_COMMITTED) {
    history_steps::Forget(view_);
    TakeBackUnfiltered();
    flow_.TopCommitted(webkit_web_view_get_uri(view_));
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    passed_.clear();
  }
}

bool SiteNavigation::Decide(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) {
    return false;
  }
  flow_.Update();
  if (!site_.Contains(uri) && IsOwnFlow(uri, action)) {
    flow_.Leave();
    return false;
  }
  const bool refused = IsTakenByOtherSite(uri, action) || IsPagesStepIntoFlow(uri, action) ||
                       (!site_.Contains(uri) && DecideElsewhere(uri, action));
  if (!refused) {
    takeover_.Asked(uri, webkit_navigation_action_is_redirect(action) != FALSE,
                    IsVouched(uri, action));
    return false;
  }
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

bool SiteNavigation::IsVouched(const char* uri, WebKitNavigationAction* action) {
  // Both marks are taken whatever else vouches, so that neither is left
  // for a frame's later navigation to the same address.
  const bool programs = program_loads::Take(view_, uri);
  const bool announced = flow_.TakeAnnounced(uri, true);
  // A frame of another site can neither reload the top frame nor step it
  // to a page of its choosing. In a flow, the top frame's document is the
  // other site's own.
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  return programs || announced || flow_.IsAway() || type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD ||
         type == WEBKIT_NAVIGATION_TYPE_RELOAD ||
         (webkit_navigation_action_is_user_gesture(action) && !actions_.ByOtherSite());
}

// Returns true when the navigation is refused.
bool SiteNavigation::DecideElsewhere(const char* uri, WebKitNavigationAction* action) {
  const std::string scheme = SchemeOf(uri);
  const bool userStarted = IsUserStarted(action);
  if (IsWeb(scheme.c_str())) {
    // A redirect of the top frame shows in the view's address already.
    const char* shown = webkit_web_view_get_uri(view_);
    const bool topFrameRedirect = webkit_navigation_action_is_redirect(action) &&
                                  shown != nullptr && std::strcmp(shown, uri) == 0;
    if (topFrameRedirect && flow_.CanLeave()) {
      // The top frame's load began on the site, or in a flow that did: the
      // site's server sends it on.
      flow_.Leave();
      return false;
    }
    if (filtered_) {
      Pass(uri, userStarted);
      return false;
    }
  } else if (scheme == "about" || scheme == "data" || (scheme == "blob" && filtered_)) {
    // Frames made by the page itself (about:blank, srcdoc, data:). The
    // engine never shows a data: page in the top frame; the filter stops
    // another site's blob: page there.
    return false;
  } else if (scheme != "mailto" && scheme != "tel") {
    return true;  // file: and every other program's scheme: never from a page.
  }
  if (userStarted && !actions_.ByOtherSite()) {
    OpenOnce(uri);
  }
  return true;
}

bool SiteNavigation::IsOwnFlow(const char* uri, WebKitNavigationAction* action) {
  if (!flow_.CanLeave() || !IsWeb(SchemeOf(uri).c_str())) {
    return false;
  }
  // A link the user clicks to another site goes to the user's browser.
  const bool linkClicked =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  // A page of another site that the top frame showed in a flow: the user's
  // step back or forward goes to it again.
  return (flow_.TakeAnnounced(uri, false) && !linkClicked) ||
         (IsStepIntoFlow(uri, action) && history_steps::TakeUsersStep(view_));
}

bool SiteNavigation::IsStepIntoFlow(const char* uri, WebKitNavigationAction* action) const {
  return flow_.WasShown(uri) && IsHistoryStep(uri, action);
}

bool SiteNavigation::IsPagesStepIntoFlow(const char* uri, WebKitNavigationAction* action) const {
  // A step that a page of the site takes, or a frame in it (history.back()),
  // and not the user. The engine may bring the page back from its memory
  // without a request that the filter would stop. In the flow, the other
  // site's own page steps through its own pages.
  return !flow_.IsAway() && !site_.Contains(uri) && IsStepIntoFlow(uri, action);
}

bool SiteNavigation::IsHistoryStep(const char* uri, WebKitNavigationAction* action) const {
  // An inner frame's step goes to its own address, which is no page of the
  // top frame's history.
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
    return false;
  }
  // The engine may have moved its current item to the step's already.
  const auto entries = history_steps::Entries(view_);
  return std::any_of(entries.begin(), entries.end(), [uri](WebKitBackForwardListItem* entry) {
    const char* address = webkit_back_forward_list_item_get_uri(entry);
    return address != nullptr && std::strcmp(address, uri) == 0;
  });
}

bool SiteNavigation::IsTakenByOtherSite(const char* uri, WebKitNavigationAction* action) const {
  // The engine does not say which frame navigates which. What a click in a
  // frame of another site sets off may show that site's pages (in its own
  // frame; the filter keeps them out of the top frame), but may not take
  // the top frame to a page of the site or blank it. Its own frame going to
  // such a page on a click is so rare that it is refused with them.
  // In a flow, the top frame's own document is the other site's: its
  // buttons lead back to the site.
  // A document of the site that the frame hands the click on to (a
  // widget's button) sends the top frame on as its own, as it tells.
  if (flow_.IsAway() || !actions_.ByOtherSite() ||
      !webkit_navigation_action_is_user_gesture(action) || flow_.IsAnnounced(uri)) {
    return false;
  }
  const std::string scheme = SchemeOf(uri);
  return !IsWeb(scheme.c_str()) || site_.Contains(uri);
}

void SiteNavigation::OpenOnce(const char* uri) {
  if (actions_.TakeOpening()) {
    default_program::Open(uri);
  }
}

void SiteNavigation::OpenedWindow(WebKitWebView* window, bool forAnotherSite) {
  if (window == nullptr) {
    return;
  }
  flow_.Opened(window);
  if (forAnotherSite) {
    flow_.LendTo(window);
  }
}

SiteNavigation::Window SiteNavigation::MayOpenWindow(WebKitNavigationAction* action) {
  // Only a user's action gets here: the engine opens no window that a
  // script asks for by itself (ViewPolicy). The action does not always say
  // so: "Open Link in New Window" of the page's menu is no gesture to it.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (actions_.ByOtherSite() && !IsSitesScript(action)) {
    // The frame's own scripts cannot ask (the web extension took
    // window.open from them); its link can, and opens where such a page
    // would have opened in a browser.
    if (uri != nullptr && IsWeb(SchemeOf(uri).c_str()) && !site_.Contains(uri)) {
      OpenOnce(uri);
    }
    return Window::Refused;
  }
  if (!actions_.TakeOpening()) {
    return Window::Refused;
  }
  // An empty window is the opener's to fill; its own navigations are
  // judged like any other.
  if (uri == nullptr || *uri == '\0' || site_.Contains(uri) ||
      std::strcmp(uri, "about:blank") == 0) {
    return Window::OfTheSite;
  }
  const std::string scheme = SchemeOf(uri);
  // The site's script opens a provider's page (a sign-in) that reports
  // back to it through its opener; a link is the user's way elsewhere.
  const bool linkClicked =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
  if (IsWeb(scheme.c_str()) && !linkClicked && flow_.CanLeave()) {
    return Window::OfAnotherSite;
  }
  if (IsWeb(scheme.c_str()) || scheme == "mailto" || scheme == "tel") {
    default_program::Open(uri);  // The action's one opening, taken above.
  }
  return Window::Refused;
}

bool SiteNavigation::IsSitesScript(WebKitNavigationAction* action) {
  // Only a document of the site can still call window.open (the web
  // extension took it from the others), and the engine lets it only on the
  // user's gesture: on a click in a frame of another site, the site's page
  // answers a click that the frame handed on to it (a widget's button), as
  // browsers let it. A link, the page's menu too, is the frame's own.
  return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER &&
         webkit_navigation_action_is_user_gesture(action);
}

bool SiteNavigation::TakeBlockedLoad(const char* uri, const GError* error) {
  if (!g_error_matches(error, WEBKIT_POLICY_ERROR, SiteFilter::kBlockedCode)) {
    return false;
  }
  HandOver(uri);
  return true;
}

bool SiteNavigation::IsUnfiltered(const char* uri) const {
  // What the filter would have stopped before the request left, in a view
  // whose filter is off though no flow of its own goes on.
  return flow_.NeedsWatching() && uri != nullptr && IsWeb(SchemeOf(uri).c_str()) &&
         !site_.Contains(uri);
}

bool SiteNavigation::RefuseResponse(WebKitResponsePolicyDecision* decision) {
  return RefuseUnfiltered(decision) || takeover_.Refuse(decision);
}

bool SiteNavigation::RefuseUnfiltered(WebKitResponsePolicyDecision* decision) {
  // The engine asks about the top frame's new document before it commits:
  // refused, the old one stays as the user left it.
  const char* uri =
      webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision) ||
      !IsUnfiltered(uri)) {
    return false;
  }
  HandOver(uri);
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

void SiteNavigation::TakeBackUnfiltered() {
  // One that the engine did not ask about (from its memory of pages) and
  // that committed: the view goes back to the site's page it was on.
  const char* uri = webkit_web_view_get_uri(view_);
  if (IsUnfiltered(uri)) {
    HandOver(uri);
    webkit_web_view_go_back(view_);
  }
}

void SiteNavigation::HandOver(const char* uri) {
  const auto passed = std::find_if(passed_.rbegin(), passed_.rend(),
                                   [&](const Passed& entry) { return entry.uri == uri; });
  if (passed != passed_.rend() && passed->userStarted) {
    OpenOnce(uri);
  }
  passed_.clear();
}

bool SiteNavigation::IsUserStarted(WebKitNavigationAction* action) {
  // The engine keeps the click's type and gesture on the redirects that
  // follow it.
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  return webkit_navigation_action_is_user_gesture(action) &&
         (type == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
          type == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED);
}

bool SiteNavigation::IsWeb(const char* scheme) {
  return std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0;
}

void SiteNavigation::Pass(const char* uri, bool userStarted) {
  if (passed_.size() == kPassedLimit) {
    passed_.pop_front();
  }
  passed_.push_back({uri, userStarted});
}

}  // namespace platform
