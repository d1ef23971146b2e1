#include "platform/browser/PageNotifications.h"

#include "platform/browser/WebSession.h"
#include "platform/glib/CallbackGuard.h"

namespace platform {

PageNotifications::PageNotifications(WebKitWebView* view, const WebSession& session)
    : view_(view), session_(session), handlers_(view) {
  handlers_.Connect("show-notification", G_CALLBACK(&PageNotifications::OnShowNotification), this);
}

bool PageNotifications::MayNotify(WebKitPermissionRequest* request) const {
  return WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request) && ShowsSite();
}

bool PageNotifications::ShowsSite() const {
  return session_.ServiceSite().Contains(webkit_web_view_get_uri(view_));
}

gboolean PageNotifications::OnShowNotification(WebKitWebView*, WebKitNotification* notification,
                                               gpointer self) {
  Guarded([&] {
    auto* page = static_cast<PageNotifications*>(self);
    // The site's origin is granted in every web process, also where a page
    // of another site shows one of its frames; only its own pages notify.
    if (page->ShowsSite()) {
      page->session_.Notifications().Show(page->view_, notification);
    }
  });
  // Taken either way: the engine's own way of showing it would bypass ours.
  return TRUE;
}

}  // namespace platform
