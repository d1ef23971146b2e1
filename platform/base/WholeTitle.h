#pragma once

#include <gtkmm/window.h>

namespace platform {

// Makes a window at least as wide as its title needs on the window
// manager's title bar, beside the buttons the manager puts there. A box
// with a short message is otherwise so narrow that the manager cuts its
// title ("Messag…he page").
class WholeTitle {
 public:
  // Call once the title is set.
  static void Fit(Gtk::Window& window);

  // What a title bar holds beside its title: an icon and three buttons
  // (openbox, xfwm4, metacity and their themes give each 16 to 24 pixels),
  // and the margins around them.
  static constexpr int kFrameButtonsWidth = 120;
};

}  // namespace platform
