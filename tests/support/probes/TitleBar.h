#pragma once

#include <gtkmm/window.h>

#include <string>

namespace testing_support {

// The client width a window needs for openbox, in the theme the tests run
// it with (Clearlooks, "sans 8 bold", the layout NLIMC), to draw its title
// whole: the title beside the icon and three buttons.
int OpenboxTitleWidth(Gtk::Window& window);

}  // namespace testing_support
