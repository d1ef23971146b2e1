#include "platform/desktop/PresentWindow.h"

#include <gdk/gdkx.h>

namespace platform {

void PresentWindow(Gtk::Window& window, guint32 eventTime) {
  GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  if (eventTime == GDK_CURRENT_TIME && native != nullptr && GDK_IS_X11_WINDOW(native)) {
    // Window managers refuse activation with no time or a stale one as focus
    // stealing; the request is the user's, made just now.
    eventTime = gdk_x11_get_server_time(native);
  }
  window.present(eventTime);
}

}  // namespace platform
