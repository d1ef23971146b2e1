#include "ViewPolicy.h"

#include "CallbackGuard.h"
#include "PopupWindows.h"

namespace platform {

ViewPolicy::ViewPolicy(WebKitWebView* view, PopupWindows& popups)
    : popups_(popups), handlers_(view) {
  // A page's new window is never dropped, whether or not a click opened it.
  webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(view),
                                                                TRUE);
  handlers_.Connect("create", G_CALLBACK(&ViewPolicy::OnCreate), this);
}

GtkWidget* ViewPolicy::OnCreate(WebKitWebView* view, WebKitNavigationAction*, gpointer self) {
  return Guarded<GtkWidget*>(
      nullptr, [&] { return GTK_WIDGET(static_cast<ViewPolicy*>(self)->popups_.Open(view)); });
}

}  // namespace platform
