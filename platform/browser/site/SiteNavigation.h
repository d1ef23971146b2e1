#pragma once

#include "platform/browser/site/OffSiteFlow.h"
#include "platform/browser/site/Site.h"
#include "platform/browser/site/TopFrameTakeover.h"
#include "platform/browser/site/UserActions.h"

#include <webkit2/webkit2.h>

#include <deque>
#include <string>

namespace platform {

// Keeps a view's top frame on the service's site. A page of another site
// is shown there only on the service's own flows through other sites: a
// form a document of the site submits to the top frame, a script or a
// refresh of the site's documents that sends the top frame there, a
// redirect of the top frame by the site's server, a window the site's page
// opens for it on a click, and the steps back and forward through those.
// Other than that, when the user asked for it (a link clicked, and the
// redirects that follow), it opens in the user's own browser; when a frame
// of another site asked, nothing happens, and the view stays on its page.
// Inner frames show what the page puts in them, as in any browser. One
// action of the user opens at most one window or program, and one that went
// to a frame of another site opens no window of ours and steers no frame
// off to a page that is not the other site's own: at most its link opens in
// the user's browser; nor can that frame take the top frame later
// (TopFrameTakeover).
//
// The engine does not say whether a navigation it asks about is the top
// frame's or an inner frame's, so another site's page is let through here
// and stopped by the session's content filter if the top frame asked for
// it; the load that fails tells which.
class SiteNavigation {
 public:
  enum class Window { Refused, OfTheSite, OfAnotherSite };

  // filter: the session's filter for top frames, nullptr if it could not be
  // made; then no page of another site is let through at all.
  SiteNavigation(WebKitWebView* view, const Site& site, WebKitUserContentFilter* filter,
                 UserActions& actions);
  SiteNavigation(const SiteNavigation&) = delete;
  SiteNavigation& operator=(const SiteNavigation&) = delete;

  // A navigation of the view or of one of its frames: returns whether it
  // took the decision, else the engine follows it.
  bool Decide(WebKitNavigationPolicyDecision* decision);
  // Whether a new window of the program may open for the action, and for
  // whose page; a link to another site that the user clicked goes to the
  // user's browser instead.
  Window MayOpenWindow(WebKitNavigationAction* action);
  // The view is a window that the site's page opened for a page of another
  // site, not loaded yet: it starts in a flow.
  void OpenedForAnotherSite() { flow_.OpenedForAnotherSite(); }
  // The view's page opened the window, for a page of another site or not.
  void OpenedWindow(WebKitWebView* window, bool forAnotherSite);
  // A response to a load of the view's frames: returns whether it refused
  // it, as the top frame's document of another site that the filter, lent
  // to a window, would have stopped, or one that a frame of another site
  // sent the top frame to.
  bool RefuseResponse(WebKitResponsePolicyDecision* decision);
  // The top frame failed to load uri: returns whether the filter stopped it
  // (and then the view must stay as it is, without an error page).
  bool TakeBlockedLoad(const char* uri, const GError* error);
  // Once a load of the top frame has ended, what was let through before it
  // is over.
  void LoadChanged(WebKitLoadEvent event);

 private:
  struct Passed {
    std::string uri;
    bool userStarted;
  };

  bool DecideElsewhere(const char* uri, WebKitNavigationAction* action);
  bool IsVouched(const char* uri, WebKitNavigationAction* action);
  bool IsOwnFlow(const char* uri, WebKitNavigationAction* action);
  bool IsHistoryStep(const char* uri, WebKitNavigationAction* action) const;
  bool IsStepIntoFlow(const char* uri, WebKitNavigationAction* action) const;
  bool IsPagesStepIntoFlow(const char* uri, WebKitNavigationAction* action) const;
  bool IsTakenByOtherSite(const char* uri, WebKitNavigationAction* action) const;
  void OpenOnce(const char* uri);
  void HandOver(const char* uri);
  bool IsUnfiltered(const char* uri) const;
  bool RefuseUnfiltered(WebKitResponsePolicyDecision* decision);
  void TakeBackUnfiltered();
  static bool IsUserStarted(WebKitNavigationAction* action);
  static bool IsSitesScript(WebKitNavigationAction* action);
  static bool IsWeb(const char* scheme);
  void Pass(const char* uri, bool userStarted);

  WebKitWebView* view_;
  const Site& site_;
  bool filtered_;
  UserActions& actions_;
  OffSiteFlow flow_;
  TopFrameTakeover takeover_;
  // Navigations to other sites let through for the filter to judge, newest
  // last.
  std::deque<Passed> passed_;
};

}  // namespace platform
