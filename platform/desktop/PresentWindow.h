#pragma once

#include <gtkmm/window.h>

namespace platform {

// Brings the window to the front, active, for something the user did just
// now (a double-click on the tray icon, a click on a notification), whose
// time is eventTime, or GDK_CURRENT_TIME where the desktop gave none.
void PresentWindow(Gtk::Window& window, guint32 eventTime);

}  // namespace platform
