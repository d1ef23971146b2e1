#include "platform/browser/ViewPolicy.h"

#include "platform/browser/PopupWindows.h"
#include "platform/glib/CallbackGuard.h"

#include <libsoup/soup.h>

namespace platform {

ViewPolicy::ViewPolicy(WebKitWebView* view, PopupWindows& popups)
    : popups_(popups),
      handlers_(view),
      stopped_(view, popups.Session().StoppedPageHtml()),
      failed_(view, popups.Session().FailedPageHtml()),
      dialogs_(view, popups.Session().ServiceSite()),
      notifications_(view, popups.Session()),
      actions_(view),
      navigation_(view, popups.Session().ServiceSite(), popups.Session().TopFrameFilter(),
                  actions_) {
  // The engine's own rule, stated here because everything else depends on
  // it: a page opens a window only for a user's action, never by itself.
  webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view),
                                                                FALSE);
  // The window keeps its fitted size and place whatever a page asks: the
  // page's request for the full screen fails as the standard says it may.
  // (Answering the engine's "enter-fullscreen" instead leaves it halfway
  // into a full screen, and it crashes when the view goes.)
  webkit_settings_set_enable_fullscreen(webkit_web_view_get_settings(view), FALSE);
  handlers_.Connect("create", G_CALLBACK(&ViewPolicy::OnCreate), this);
  handlers_.Connect("decide-policy", G_CALLBACK(&ViewPolicy::OnDecidePolicy), this);
  handlers_.Connect("load-failed", G_CALLBACK(&ViewPolicy::OnLoadFailed), this);
  handlers_.Connect("load-changed", G_CALLBACK(&ViewPolicy::OnLoadChanged), this);
  handlers_.Connect("permission-request", G_CALLBACK(&ViewPolicy::OnPermissionRequest), this);
}

GtkWidget* ViewPolicy::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                gpointer self) {
  return Guarded<GtkWidget*>(nullptr, [&]() -> GtkWidget* {
    auto* policy = static_cast<ViewPolicy*>(self);
    if (!policy->navigation_.MayOpenWindow(action)) {
      return nullptr;
    }
    return GTK_WIDGET(policy->popups_.Open(view));
  });
}

gboolean ViewPolicy::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                  gpointer self) {
  return Guarded(false, [&] {
    return static_cast<ViewPolicy*>(self)->navigation_.TakeBlockedLoad(uri, error);
  });
}

void ViewPolicy::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) {
    Guarded([&] { static_cast<ViewPolicy*>(self)->navigation_.LoadEnded(); });
  }
}

gboolean ViewPolicy::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) {
  return Guarded(false, [&] {
    auto* policy = static_cast<ViewPolicy*>(self);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        return policy->stopped_.TakeReload(navigation) || policy->navigation_.Decide(navigation);
      }
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        break;
    }
    return false;
  });
}

bool ViewPolicy::DecideResponse(WebKitResponsePolicyDecision* decision) {
  const guint status =
      webkit_uri_response_get_status_code(webkit_response_policy_decision_get_response(decision));
  // WebKit's own answer to a response it cannot show is to drop it without
  // a word; a user expects a download. "No content" has nothing to save.
  if (webkit_response_policy_decision_is_mime_type_supported(decision) ||
      status == SOUP_STATUS_NO_CONTENT) {
    return false;
  }
  webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  return true;
}

gboolean ViewPolicy::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                         gpointer self) {
  if (static_cast<ViewPolicy*>(self)->notifications_.MayNotify(request)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace platform
