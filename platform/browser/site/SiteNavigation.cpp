#include "platform/browser/site/SiteNavigation.h"

#include "platform/browser/site/ProgramAsks.h"
#include "platform/browser/site/RuleLog.h"
#include "platform/browser/site/SiteFilter.h"
#include "platform/desktop/DefaultProgram.h"
#include "platform/glib/GLibPtr.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

using who_asks::Verdict;
using who_asks::What;
using who_asks::Who;

namespace {

std::string SchemeOf(const char* uri) {
  const char* scheme = uri != nullptr ? g_uri_peek_scheme(uri) : nullptr;  // In lower case.
  return scheme != nullptr ? scheme : "";
}

bool IsWeb(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// Pages a page makes itself, with nothing of a site of their own: the top
// frame of a view shows one of them at once, without a response.
bool IsEmpty(const std::string& scheme) {
  return scheme == "about" || scheme == "data" || scheme == "blob";
}

bool IsLaunch(const std::string& scheme) { return scheme == "mailto" || scheme == "tel"; }

void AddAll(GList* items, std::vector<WebKitBackForwardListItem*>& entries) {
  const CPtr<GList, g_list_free> owned(items);
  for (GList* item = items; item != nullptr; item = item->next) {
    entries.push_back(WEBKIT_BACK_FORWARD_LIST_ITEM(item->data));
  }
}

// The view's history: its current entry (if any), those behind it and
// those ahead of it. The list owns them.
std::vector<WebKitBackForwardListItem*> HistoryOf(WebKitWebView* view) {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view);
  std::vector<WebKitBackForwardListItem*> entries;
  if (WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(history)) {
    entries.push_back(current);
  }
  AddAll(webkit_back_forward_list_get_back_list(history), entries);
  AddAll(webkit_back_forward_list_get_forward_list(history), entries);
  return entries;
}

}  // namespace

SiteNavigation::SiteNavigation(WebKitWebView* view, const Site& site,
                               WebKitUserContentFilter* filter, ViewEvidence& evidence)
    : view_(view), site_(site), evidence_(evidence), flow_(view, site, filter) {
  UpdateWhere();
}

bool SiteNavigation::Decide(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (uri == nullptr) {
    return false;
  }
  flow_.Update();
  const bool redirect = IsTopFramesRedirect(uri, action);
  bool topFrame = redirect;
  const Who who = redirect ? topLoad_.navigation.who : WhoAsked(uri, action, topFrame);
  // The engine keeps the click's kind on the redirects that follow it; the
  // server sends the load on, the link's own way ended at the site.
  const WebKitNavigationType type = redirect ? WEBKIT_NAVIGATION_TYPE_OTHER
                                             : webkit_navigation_action_get_navigation_type(action);
  const Verdict verdict = Judge(who, topFrame ? TopFrameGoes(uri, type) : FrameGoes(uri), uri);
  if (redirect) {
    // Whoever asked for the load that the site's server sends on asked for
    // this; the load goes on under the rule's word for where it goes now.
    topLoad_.navigation.address = uri;
    topLoad_.verdict = verdict;
  }
  if (Refuses(verdict)) {
    if (verdict == Verdict::OpenInBrowserOnce) {
      OpenOnce(uri);
    }
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    return true;
  }
  if (verdict == Verdict::ShowWithStrip) {
    Leave();
  }
  evidence_.LetThrough({uri, who, type, topFrame});
  return false;
}

Who SiteNavigation::WhoAsked(const char* uri, WebKitNavigationAction* action, bool& topFrame) {
  const WebKitNavigationType type = webkit_navigation_action_get_navigation_type(action);
  const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
  if (const auto opener = evidence_.TakeOpener()) {
    topFrame = true;
    return *opener;
  }
  if (const auto own = evidence_.TakeOwn(uri, type)) {
    topFrame = true;
    return *own == ViewEvidence::Own::Step ? Who::User : Who::Program;
  }
  if (type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
    topFrame = IsTopFramesStep(uri);
    if (evidence_.TakeReport(FrameReport::Kind::HistoryStep).has_value()) {
      return Who::Service;
    }
    return ByTheUsersAction(gesture);
  }
  if (const auto report = evidence_.TakeReport(FrameReport::Kind::TopNavigation, uri)) {
    topFrame = true;
    // A link or a form the user clicked in the service's document, else the
    // document's own doing (on a click one of its frames handed on, too).
    if (gesture && evidence_.LatestAction() == ViewEvidence::Action::Service) {
      return Who::User;
    }
    return gesture ? Who::ServiceActive : Who::Service;
  }
  return ByTheUsersAction(gesture);
}

Who SiteNavigation::ByTheUsersAction(bool gesture) const {
  // In a flow, what no one of the service asked for is the flow's page's.
  if (flow_.IsAway()) {
    return Who::Flow;
  }
  if (!gesture) {
    return Who::Unknown;
  }
  // An action no document reported went to one that never ran a script:
  // none of the service's, which all have our listeners.
  return evidence_.LatestAction() == ViewEvidence::Action::Service ? Who::User : Who::OtherSite;
}

bool SiteNavigation::IsTopFramesRedirect(const char* uri, WebKitNavigationAction* action) const {
  // A redirect of the top frame's load shows in the view's address already.
  const char* shown = webkit_web_view_get_uri(view_);
  return webkit_navigation_action_is_redirect(action) != FALSE && shown != nullptr &&
         std::strcmp(shown, uri) == 0;
}

bool SiteNavigation::IsTopFramesStep(const char* uri) const {
  // An inner frame's step goes to its own address, which is no page of the
  // top frame's history; the engine may have moved its current entry to the
  // step's already.
  const auto entries = HistoryOf(view_);
  return std::any_of(entries.begin(), entries.end(), [uri](WebKitBackForwardListItem* entry) {
    const char* address = webkit_back_forward_list_item_get_uri(entry);
    return address != nullptr && std::strcmp(address, uri) == 0;
  });
}

What SiteNavigation::TopFrameGoes(const std::string& uri, WebKitNavigationType type) const {
  const std::string scheme = SchemeOf(uri.c_str());
  if (type == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
    if (site_.Contains(uri) || IsEmpty(scheme)) {
      return What::StepToSite;
    }
    if (flow_.WasShown(uri.c_str())) {
      return What::StepIntoFlow;
    }
  }
  if (site_.Contains(uri)) {
    return What::TopToSite;
  }
  if (IsWeb(scheme)) {
    switch (type) {
      case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
        return What::LinkToOtherSite;
      case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
      case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
        return What::FormToOtherSite;
      default:
        return What::TopToOtherSite;
    }
  }
  if (IsEmpty(scheme)) {
    return What::TopToEmpty;
  }
  return IsLaunch(scheme) ? What::Launch : What::OtherScheme;
}

What SiteNavigation::FrameGoes(const std::string& uri) const {
  const std::string scheme = SchemeOf(uri.c_str());
  if (site_.Contains(uri)) {
    return What::FrameToSite;
  }
  if (IsWeb(scheme)) {
    // Without the filter, nothing tells the top frame's load from a
    // frame's before its request leaves: no frame shows another site.
    return flow_.CanLeave() ? What::FrameToOtherSite : What::OtherScheme;
  }
  if (IsEmpty(scheme)) {
    return What::FrameToEmpty;
  }
  return IsLaunch(scheme) ? What::Launch : What::OtherScheme;
}

What SiteNavigation::WindowFor(const char* uri, bool byScript) const {
  // An empty window is its opener's to fill; its own navigations are
  // judged like any other.
  if (uri == nullptr || *uri == '\0' || std::strcmp(uri, "about:blank") == 0 ||
      site_.Contains(uri)) {
    return What::WindowForSite;
  }
  const std::string scheme = SchemeOf(uri);
  if (IsWeb(scheme)) {
    return byScript ? What::WindowForOtherSite : What::LinkWindowForOtherSite;
  }
  return IsLaunch(scheme) ? What::Launch : What::OtherScheme;
}

Verdict SiteNavigation::Judge(Who who, What what, const std::string& address) const {
  const Verdict verdict = rule_log::Judge({who, what, evidence_.Where()}, address);
  // Without the filter no flow can leave the site; what the user asked for
  // goes to their browser.
  if (verdict == Verdict::ShowWithStrip && !flow_.CanLeave()) {
    return who == Who::User ? Verdict::OpenInBrowserOnce : Verdict::Refuse;
  }
  return verdict;
}

void SiteNavigation::LoadChanged(WebKitLoadEvent event) {
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      TopLoadStarted();
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;  // Judged as the engine asked about the redirect.
    case WEBKIT_LOAD_COMMITTED:
      TopLoadCommitted();
      break;
    case WEBKIT_LOAD_FINISHED:
      topLoad_ = {};
      break;
  }
}

void SiteNavigation::TopLoadStarted() {
  // The extension told where the top frame's load goes just before.
  const char* shown = webkit_web_view_get_uri(view_);
  const std::string address = evidence_.TopLoadAddress().value_or(shown != nullptr ? shown : "");
  // The engine does not ask about every load it starts: our page in place
  // of one whose web process stopped comes in a new process unasked.
  const auto letThrough = evidence_.TakeLetThrough(address);
  const bool own = !letThrough.has_value() &&
                   evidence_.TakeOwn(address.c_str(), WEBKIT_NAVIGATION_TYPE_OTHER).has_value();
  topLoad_.navigation = letThrough.value_or(ViewEvidence::Navigation{
      address, own ? Who::Program : ByTheUsersAction(false), WEBKIT_NAVIGATION_TYPE_OTHER, own});
  // The service's documents tell of each navigation of the top frame they
  // start; the user's press in one of them starts no other. A frame's
  // navigation on such a press is the user's, but not one that turns out
  // to be the top frame's: another window's page (its opener's), or a
  // frame holding the press's activation, asked for that.
  if (!topLoad_.navigation.topFrame && topLoad_.navigation.who == Who::User) {
    topLoad_.navigation.who = Who::Unknown;
  }
  topLoad_.verdict =
      Judge(topLoad_.navigation.who, TopFrameGoes(address, topLoad_.navigation.type), address);
  evidence_.SetTopLoadAsker(topLoad_.navigation.who);
  if (topLoad_.verdict == Verdict::OpenInBrowserOnce) {
    OpenOnce(address);
  } else if (topLoad_.verdict == Verdict::ShowWithStrip) {
    Leave();
  }
}

void SiteNavigation::TopLoadCommitted() {
  const char* uri = webkit_web_view_get_uri(view_);
  evidence_.PageLeft();
  if (Refuses(topLoad_.verdict)) {
    // Shown at once, before anyone could refuse it: an empty page, or one
    // the engine brought back from its memory.
    topLoad_ = {};
    TakeBack();
    return;
  }
  if (uri != nullptr) {
    shown_ = uri;
  }
  flow_.TopCommitted(uri);
  UpdateWhere();
}

bool SiteNavigation::RefuseResponse(WebKitResponsePolicyDecision* decision) {
  // Asked before the new document commits: refused, the old one stays as
  // the user left it.
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision) ||
      !Refuses(topLoad_.verdict)) {
    return false;
  }
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return true;
}

bool SiteNavigation::TakeBlockedLoad(const GError* error) {
  // What the user's browser is to get instead went there as the load
  // started.
  return g_error_matches(error, WEBKIT_POLICY_ERROR, SiteFilter::kBlockedCode) != FALSE;
}

SiteNavigation::Window SiteNavigation::MayOpenWindow(WebKitNavigationAction* action) {
  // Only a user's action gets here: the engine opens no window that a
  // script asks for by itself. The action does not always say so: "Open
  // Link in New Window" of the page's menu is no gesture to it.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const bool byScript =
      webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER;
  // Only the service's documents still have window.open, and tell of it.
  const auto report = byScript ? evidence_.TakeReport(FrameReport::Kind::Window) : std::nullopt;
  Who who = Who::Unknown;
  if (report.has_value()) {
    // The engine lets a script open a window only while it holds the
    // user's activation, as the action says.
    who = webkit_navigation_action_is_user_gesture(action) != FALSE ? Who::ServiceActive
                                                                    : Who::Service;
  } else if (evidence_.Acted()) {
    // A link or a form, or the page's menu for a link: the document the
    // user's action went to asks.
    who = ByTheUsersAction(true);
  }
  opening_ = who;
  switch (Judge(who, WindowFor(uri, report.has_value()), uri != nullptr ? uri : "")) {
    case Verdict::GoOn:
      return evidence_.TakeOpening() ? Window::OfTheSite : Window::Refused;
    case Verdict::ShowWithStrip:
      return evidence_.TakeOpening() ? Window::OfAnotherSite : Window::Refused;
    case Verdict::OpenInBrowserOnce:
      OpenOnce(uri != nullptr ? uri : "");
      return Window::Refused;
    default:
      return Window::Refused;
  }
}

void SiteNavigation::OpenedForAnotherSite() {
  flow_.OpenedForAnotherSite();
  UpdateWhere();
}

void SiteNavigation::OpenedWindow(WebKitWebView* window, bool forAnotherSite) {
  if (window == nullptr) {
    return;
  }
  flow_.Opened(window);
  if (ViewEvidence* evidence = ViewEvidence::Of(window)) {
    evidence->OpenedBy(opening_);
  }
  if (forAnotherSite) {
    flow_.LendTo(window);
  }
}

void SiteNavigation::OpenOnce(const std::string& uri) {
  if (!uri.empty() && evidence_.TakeOpening()) {
    default_program::Open(uri.c_str());
  }
}

void SiteNavigation::TakeBack() {
  if (shown_.empty()) {
    return;
  }
  // Back to the entry the user was on, from the engine's memory of pages
  // where it still has it; a page that replaced that entry leaves only its
  // address to load again.
  WebKitBackForwardListItem* back =
      webkit_back_forward_list_get_back_item(webkit_web_view_get_back_forward_list(view_));
  if (back != nullptr && shown_ == webkit_back_forward_list_item_get_uri(back)) {
    program_asks::Back(view_);
    return;
  }
  program_asks::Load(view_, shown_);
}

void SiteNavigation::Leave() {
  flow_.Leave();
  UpdateWhere();
}

void SiteNavigation::UpdateWhere() {
  evidence_.SetWhere(flow_.IsAway() ? who_asks::Where::Flow : who_asks::Where::Site);
}

bool SiteNavigation::Refuses(Verdict verdict) {
  return verdict != Verdict::GoOn && verdict != Verdict::ShowWithStrip;
}

}  // namespace platform
