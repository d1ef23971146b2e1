#include "platform/browser/view/ViewPolicy.h"

#include "platform/browser/site/RuleLog.h"
#include "platform/glib/CallbackGuard.h"

#include <libsoup/soup.h>

namespace platform {

ViewPolicy::ViewPolicy(WebKitWebView* view, const ViewServices& services, PopupOpener& popups,
                       OwnerHandlers owner)
    : popups_(popups),
      owner_(std::move(owner)),
      evidence_(view),
      stopped_(view, services.stoppedPageHtml),
      failed_(view, services.failedPageHtml),
      loadAgain_(view),
      dialogs_(view, services.site),
      notifications_(view, services.site, services.notifications),
      capture_(view, services.site, services.captureDecisions),
      downloads_(view, services.site, evidence_),
      navigation_(view, services.site, services.topFrameFilter, evidence_),
      handlers_(view) {
  handlers_.Connect("create", G_CALLBACK(&ViewPolicy::OnCreate), this);
  handlers_.Connect("decide-policy", G_CALLBACK(&ViewPolicy::OnDecidePolicy), this);
  handlers_.Connect("load-changed", G_CALLBACK(&ViewPolicy::OnLoadChanged), this);
  handlers_.Connect("load-failed", G_CALLBACK(&ViewPolicy::OnLoadFailed), this);
  handlers_.Connect("web-process-terminated", G_CALLBACK(&ViewPolicy::OnWebProcessTerminated),
                    this);
  handlers_.Connect("permission-request", G_CALLBACK(&ViewPolicy::OnPermissionRequest), this);
}

GtkWidget* ViewPolicy::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                gpointer self) {
  return Guarded<GtkWidget*>(nullptr, [&]() -> GtkWidget* {
    auto* policy = static_cast<ViewPolicy*>(self);
    const SiteNavigation::Window window = policy->navigation_.MayOpenWindow(action);
    if (window == SiteNavigation::Window::Refused) {
      return nullptr;
    }
    const bool otherSite = window == SiteNavigation::Window::OfAnotherSite;
    WebKitWebView* popup = policy->popups_.Open(view, otherSite);
    // Told only now, since the popup's view does not exist before Open returns.
    policy->navigation_.OpenedWindow(popup, otherSite);
    return GTK_WIDGET(popup);
  });
}

gboolean ViewPolicy::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) {
  return Guarded(false, [&] {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return static_cast<ViewPolicy*>(self)->DecideNavigation(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return static_cast<ViewPolicy*>(self)->DecideResponse(
            WEBKIT_RESPONSE_POLICY_DECISION(decision));
      // Left to the engine, which then asks for the window through "create", where OnCreate
      // decides.
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        break;
    }
    return false;
  });
}

// A reload that stopped_ takes is ignored and loaded later from idle. By then its saved history is
// cleared, so that load is not taken again and reaches navigation_.
bool ViewPolicy::DecideNavigation(WebKitNavigationPolicyDecision* decision) {
  // A reload of our stopped page loads the page that stopped, wherever it
  // was; only then does the site rule judge the address.
  return stopped_.TakeReload(decision) || navigation_.Decide(decision);
}

bool ViewPolicy::DecideResponse(WebKitResponsePolicyDecision* decision) {
  // Returns before downloads_ hears of it, so a refused address is not noted as the top frame's
  // file.
  if (navigation_.RefuseResponse(decision)) {
    return true;
  }
  // The engine makes a download of an attachment by itself, after this.
  downloads_.ResponseCame(decision);
  const guint status =
      webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(decision));
  // WebKit's own answer to a response it cannot show is to drop it without
  // a word; a user expects a download. "No content" has nothing to save.
  if (webkit_response_policy_decision_is_mime_type_supported(decision) ||
      status == SOUP_STATUS_NO_CONTENT) {
    return false;
  }
  // A 200 with a type the engine cannot show gets here; a 204 has already returned.
  webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  return true;
}

void ViewPolicy::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  Guarded([&] { static_cast<ViewPolicy*>(self)->LoadChanged(event); });
}

void ViewPolicy::LoadChanged(WebKitLoadEvent event) {
  navigation_.LoadChanged(event);
  downloads_.LoadChanged(event);
  stopped_.LoadChanged(event);
  // failed_ counts its own pages down at each start, so ask it once per event. With one page due,
  // the first start gives true and keeps the retry timer; the next gives false and disarms it.
  loadAgain_.LoadChanged(event, failed_.LoadChanged(event));
  dialogs_.LoadChanged(event);
  if (owner_.loadChanged) {
    owner_.loadChanged(event);
  }
}

gboolean ViewPolicy::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                  gpointer self) {
  return Guarded(false, [&] { return static_cast<ViewPolicy*>(self)->LoadFailed(uri, error); });
}

bool ViewPolicy::LoadFailed(const char* uri, const GError* error) {
  // A page of another site that the filter stopped: the view stays on its
  // page, with no word of a failure.
  if (navigation_.TakeBlockedLoad(error)) {
    return true;
  }
  // A failure the user is told of: our page takes the page's place.
  if (failed_.TakeFailedLoad(uri, error)) {
    loadAgain_.LoadFailed();
    return true;
  }
  if (owner_.loadFailed) {
    owner_.loadFailed(error);
  }
  return false;
}

void ViewPolicy::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self) {
  Guarded([&] { static_cast<ViewPolicy*>(self)->ProcessTerminated(); });
}

void ViewPolicy::ProcessTerminated() {
  // Comes first, so that the history is saved before the owner's callback can touch the view.
  stopped_.Show();
  if (owner_.processTerminated) {
    owner_.processTerminated();
  }
}

gboolean ViewPolicy::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                         gpointer self) {
  return Guarded(false, [&] {
    static_cast<ViewPolicy*>(self)->Answer(request);
    return true;
  });
}

void ViewPolicy::Answer(WebKitPermissionRequest* request) {
  using who_asks::What;
  // The engine does not say which frame asks; the view's page is the
  // service's or not. The camera's box names the frames the page lets ask.
  const What what = WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) ? What::Notification
                    : WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request) ? What::Capture
                                                                       : What::OtherPermission;
  const who_asks::Who who =
      notifications_.ShowsSite() ? who_asks::Who::Service : who_asks::Who::Unknown;
  switch (rule_log::Judge({who, what, evidence_.Where()})) {
    case who_asks::Verdict::GoOn:
      webkit_permission_request_allow(request);
      return;
    case who_asks::Verdict::AskUser:
      if (capture_.Take(request)) {
        return;
      }
      break;
    default:
      break;
  }
  webkit_permission_request_deny(request);
}

}  // namespace platform
