#pragma once

#include "platform/browser/site/Site.h"
#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

namespace platform {

// The service's own ways through other sites in one view: a form the
// site's page submits to the top frame, a redirect by the site's server, a
// popup the site's page opens to another site on a click. While the view's
// top frame goes through such a flow, the filter that keeps it on the site
// is off for this view alone; it is on again once the top frame shows a
// page of the site.
//
// The engine asks the view about a form's navigation without saying which
// frame sent it. The program's web process extension tells the view when a
// document of the site sends one to the top frame: after the engine has let
// the navigation through, and before its request leaves, over the same
// connection as the view's answer that lets the request go.
class OffSiteFlow {
 public:
  // filter: the session's filter for top frames, nullptr if it could not be
  // made; then no flow leaves the site.
  OffSiteFlow(WebKitWebView* view, const Site& site, WebKitUserContentFilter* filter);
  OffSiteFlow(const OffSiteFlow&) = delete;
  OffSiteFlow& operator=(const OffSiteFlow&) = delete;

  bool CanLeave() const { return filter_ != nullptr; }
  // Whether the top frame is in a flow through another site.
  bool IsAway() const { return away_; }
  // Lets the top frame's next documents be another site's.
  void Leave();
  // The top frame committed a document.
  void TopCommitted(const char* uri);

 private:
  static gboolean OnMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  void Announced(GVariant* addresses);

  WebKitUserContentManager* contents_;
  WebKitUserContentFilter* filter_;
  const Site& site_;
  SignalHandlers handlers_;
  bool away_ = false;
};

}  // namespace platform
