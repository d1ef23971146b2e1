#pragma once

#include "platform/browser/site/Site.h"
#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {

// The service's own ways through other sites in one view: a form the
// site's page submits to the top frame, a redirect by the site's server, a
// popup the site's page opens to another site on a click. While the view's
// top frame goes through such a flow, the filter that keeps it on the site
// is off for this view alone; it is on again once the top frame shows a
// page of the site.
//
// The engine judges the pages of a window that a view's page opened by the
// opener's filter, not by the window's own: while such a window shows
// another site, the opener's filter is off too; what the opener's top frame
// is asked to load meanwhile is judged by the rule as it starts
// (SiteNavigation).
class OffSiteFlow {
 public:
  // filter: the session's filter for top frames, nullptr if it could not be
  // made; then no flow leaves the site.
  OffSiteFlow(WebKitWebView* view, const Site& site, WebKitUserContentFilter* filter);
  OffSiteFlow(const OffSiteFlow&) = delete;
  OffSiteFlow& operator=(const OffSiteFlow&) = delete;
  ~OffSiteFlow();

  bool CanLeave() const { return filter_ != nullptr; }
  // Whether the top frame is in a flow through another site.
  bool IsAway() const { return away_; }
  // Lets the top frame's next documents be another site's.
  void Leave();
  // This view's page opened the window for a page of another site: its
  // filter, and those of the windows that opened this one, stay off while
  // the window is there.
  void LendTo(WebKitWebView* window);
  // This view's page opened the window, whichever site it is for.
  void Opened(WebKitWebView* window);
  // The view was opened by another's page for a page of another site: its
  // pages are judged by the opener's filter, which is off.
  void OpenedForAnotherSite();
  // Turns the filter on again once nothing keeps it off.
  void Update();
  // The top frame committed a document.
  void TopCommitted(const char* uri);
  // Whether the top frame showed the page of another site in a flow.
  bool WasShown(const char* uri) const { return uri != nullptr && shown_.contains(uri); }

 private:
  WebKitWebView* view_;
  WebKitUserContentManager* contents_;
  WebKitUserContentFilter* filter_;
  const Site& site_;
  bool away_ = false;
  bool applied_ = false;
  // A weak reference to a window this view's filter is lent to.
  class WindowRef {
   public:
    explicit WindowRef(WebKitWebView* window) { g_weak_ref_init(&ref_, window); }
    WindowRef(const WindowRef&) = delete;
    WindowRef& operator=(const WindowRef&) = delete;
    ~WindowRef() { g_weak_ref_clear(&ref_); }
    GObjectPtr<GObject> Get();
    bool IsGone();

   private:
    GWeakRef ref_;
  };
  std::vector<std::unique_ptr<WindowRef>> windows_;
  // The view whose page opened this one, if one did.
  std::unique_ptr<WindowRef> opener_;
  // The other sites' pages shown in flows.
  std::set<std::string> shown_;
};

}  // namespace platform
