#include "platform/browser/FirstPageGate.h"

namespace platform {

FirstPageGate::FirstPageGate(WebKitWebView* view) : handlers_(view) {
  handlers_.Connect("draw", G_CALLBACK(&FirstPageGate::OnDraw), this);
  handlers_.Connect("load-changed", G_CALLBACK(&FirstPageGate::OnLoadChanged), this);
  handlers_.Connect("load-failed", G_CALLBACK(&FirstPageGate::OnLoadFailed), this);
  handlers_.Connect("web-process-terminated", G_CALLBACK(&FirstPageGate::OnWebProcessTerminated),
                    this);
}

gboolean FirstPageGate::OnDraw(GtkWidget*, cairo_t*, gpointer self) {
  // Handled here, the engine's own drawing is not run: the view's place
  // stays as blank as the engine leaves it before its first page.
  return static_cast<FirstPageGate*>(self)->open_ ? FALSE : TRUE;
}

void FirstPageGate::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_COMMITTED) {
    static_cast<FirstPageGate*>(self)->Open(view);
  }
}

gboolean FirstPageGate::OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, char*, GError*,
                                     gpointer self) {
  static_cast<FirstPageGate*>(self)->Open(view);
  return FALSE;  // The engine shows its own error page.
}

void FirstPageGate::OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                                           gpointer self) {
  static_cast<FirstPageGate*>(self)->Open(view);
}

void FirstPageGate::Open(WebKitWebView* view) {
  if (!open_) {
    open_ = true;
    // What the engine has is painted at the next frame, not at the next
    // change of the page.
    gtk_widget_queue_draw(GTK_WIDGET(view));
  }
}

}  // namespace platform
