#pragma once

#include "platform/browser/site/OffSiteFlow.h"
#include "platform/browser/site/Site.h"
#include "platform/browser/site/ViewEvidence.h"
#include "platform/browser/site/WhoAsks.h"

#include <webkit2/webkit2.h>

#include <string>

namespace platform {

// The adapter between a view's navigations and the rule (who_asks): it
// turns what the engine asks (a navigation of some frame, a new window, a
// top frame's load that starts, a response, a load the filter stopped)
// into the rule's question, with who asked as the view's evidence tells,
// and the verdict into what the engine is told.
//
// The engine does not say which frame navigates when it asks. A navigation
// known to be the top frame's (the program's, the user's step, one a
// document of the service announced, a redirect of the top frame's load)
// is judged as such at once; any other as a frame's, which may show what
// its page puts in it; and when the top frame's load starts (the extension
// tells where it goes just before), it is judged again as the top frame's
// by who asked for it, and refused there if it must be: a document before
// it is shown, an empty page, which the engine shows at once, taken back.
// The session's content filter keeps another site's documents out of the
// top frame besides, before their request leaves, but in the service's
// flows (OffSiteFlow).
class SiteNavigation {
 public:
  enum class Window { Refused, OfTheSite, OfAnotherSite };

  // filter: the session's filter for top frames, nullptr if it could not be
  // made; then no page of another site is shown in the top frame at all.
  SiteNavigation(WebKitWebView* view, const Site& site, WebKitUserContentFilter* filter,
                 ViewEvidence& evidence);
  SiteNavigation(const SiteNavigation&) = delete;
  SiteNavigation& operator=(const SiteNavigation&) = delete;

  // A navigation of the view or of one of its frames: returns whether it
  // took the decision, else the engine follows it.
  bool Decide(WebKitNavigationPolicyDecision* decision);
  // Whether a new window of the program may open for the action, and for
  // whose page; the user's browser may get the address instead.
  Window MayOpenWindow(WebKitNavigationAction* action);
  // The view is a window that the site's page opened for a page of another
  // site, not loaded yet: it starts in a flow.
  void OpenedForAnotherSite();
  // The view's page opened the window, for a page of another site or not;
  // its first page is what the view's page asked for.
  void OpenedWindow(WebKitWebView* window, bool forAnotherSite);
  // A response to a load of the view's frames: returns whether it refused
  // it, as the top frame's document that the rule refuses.
  bool RefuseResponse(WebKitResponsePolicyDecision* decision);
  // The top frame failed to load uri: returns whether the filter stopped it
  // (and then the view must stay as it is, without an error page).
  bool TakeBlockedLoad(const GError* error);
  void LoadChanged(WebKitLoadEvent event);

 private:
  // The top frame's load under way, and what the rule said of it.
  struct TopLoad {
    ViewEvidence::Navigation navigation;
    who_asks::Verdict verdict = who_asks::Verdict::GoOn;
  };

  who_asks::Who WhoAsked(const char* uri, WebKitNavigationAction* action, bool& topFrame);
  who_asks::Who ByTheUsersAction(bool gesture) const;
  bool IsTopFramesRedirect(const char* uri, WebKitNavigationAction* action) const;
  bool IsTopFramesStep(const char* uri) const;
  who_asks::What TopFrameGoes(const std::string& uri, WebKitNavigationType type) const;
  who_asks::What FrameGoes(const std::string& uri) const;
  who_asks::What WindowFor(const char* uri, bool byScript) const;
  who_asks::Verdict Judge(who_asks::Who who, who_asks::What what, const std::string& address) const;
  void TopLoadStarted();
  void TopLoadCommitted();
  void OpenOnce(const std::string& uri);
  void TakeBack();
  void Leave();
  void UpdateWhere();
  static bool Refuses(who_asks::Verdict verdict);

  WebKitWebView* view_;
  const Site& site_;
  ViewEvidence& evidence_;
  OffSiteFlow flow_;
  TopLoad topLoad_;
  // Who asked for the window that MayOpenWindow last let open.
  who_asks::Who opening_ = who_asks::Who::Unknown;
  // The top frame's document the user has, to go back to.
  std::string shown_;
};

}  // namespace platform
