#include "platform/browser/notifications/PageNotifications.h"

#include "platform/browser/notifications/SiteNotifications.h"
#include "platform/browser/site/Site.h"
#include "platform/glib/CallbackGuard.h"

namespace platform {

PageNotifications::PageNotifications(WebKitWebView* view, const Site& site,
                                     SiteNotifications& notifications)
    : view_(view), site_(site), notifications_(notifications), handlers_(view) {
  handlers_.Connect("show-notification", G_CALLBACK(&PageNotifications::OnShowNotification), this);
}

bool PageNotifications::ShowsSite() const { return site_.Contains(webkit_web_view_get_uri(view_)); }

gboolean PageNotifications::OnShowNotification(WebKitWebView*, WebKitNotification* notification,
                                               gpointer self) {
  Guarded([&] {
    auto* page = static_cast<PageNotifications*>(self);
    // The site's origin is granted in every web process, also where a page
    // of another site shows one of its frames; only its own pages notify.
    if (page->ShowsSite()) {
      page->notifications_.Show(page->view_, notification);
    }
  });
  // Taken either way: the engine's own way of showing it would bypass ours.
  return TRUE;
}

}  // namespace platform
