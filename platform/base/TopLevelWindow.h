#pragma once

#include <gtk/gtk.h>
#include <gtkmm/window.h>

namespace platform {

// The window a widget is in; nullptr while it is in none.
Gtk::Window* TopLevelWindowOf(GtkWidget* widget);

}  // namespace platform
