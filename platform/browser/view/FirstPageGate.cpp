#include "platform/browser/view/FirstPageGate.h"

namespace platform {

FirstPageGate::FirstPageGate(WebKitWebView* view) : view_(view), handlers_(view) {
  handlers_.Connect("draw", G_CALLBACK(&FirstPageGate::OnDraw), this);
}

gboolean FirstPageGate::OnDraw(GtkWidget*, cairo_t*, gpointer self) {
  // Handled here, the engine's own drawing is not run: the view's place
  // stays as blank as the engine leaves it before its first page.
  return static_cast<FirstPageGate*>(self)->open_ ? FALSE : TRUE;
}

void FirstPageGate::Open() {
  if (!open_) {
    open_ = true;
    // What the engine has is painted at the next frame, not at the next
    // change of the page.
    gtk_widget_queue_draw(GTK_WIDGET(view_));
  }
}

}  // namespace platform
