#include "platform/browser/ViewPolicy.h"

#include "platform/browser/PopupWindows.h"
#include "platform/glib/CallbackGuard.h"

#include <libsoup/soup.h>

namespace platform {

ViewPolicy::ViewPolicy(WebKitWebView* view, PopupWindows& popups)
    : popups_(popups),
      handlers_(view),
      stopped_(view, popups.Session().StoppedPageHtml()),
      dialogs_(view),
      notifications_(view, popups.Session()) {
  // A page's new window is never dropped, whether or not a click opened it.
  webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view),
                                                                TRUE);
  handlers_.Connect("create", G_CALLBACK(&ViewPolicy::OnCreate), this);
  handlers_.Connect("decide-policy", G_CALLBACK(&ViewPolicy::OnDecidePolicy), this);
  handlers_.Connect("permission-request", G_CALLBACK(&ViewPolicy::OnPermissionRequest), this);
}

GtkWidget* ViewPolicy::OnCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer self) {
  return Guarded<GtkWidget*>(
      nullptr, [&] { return GTK_WIDGET(static_cast<ViewPolicy*>(self)->popups_.Open(view)); });
}

gboolean ViewPolicy::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer self) {
  return Guarded(false, [&] {
    auto* policy = static_cast<ViewPolicy*>(self);
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return policy->stopped_.TakeReload(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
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
