#include "platform/base/TopLevelWindow.h"

namespace platform {

Gtk::Window* TopLevelWindowOf(GtkWidget* widget) {
  // GTK answers with the widget itself, or the top of its hierarchy, when
  // no window holds it.
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  return GTK_IS_WINDOW(toplevel) ? Glib::wrap(GTK_WINDOW(toplevel)) : nullptr;
}

}  // namespace platform
