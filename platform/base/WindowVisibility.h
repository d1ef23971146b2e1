#pragma once

#include <gtkmm/window.h>

#include <functional>

namespace platform {

// Tells when nothing of a window shows because other windows cover all of
// it, and when some of it shows again, as the X server says (the window's
// visibility events). Where windows are drawn by a compositing manager, or
// through XWayland, the server never says a window is covered, and the
// window counts as seen. A window that is not on the screen at all (in the
// tray, minimized) is another matter, left to its unmapping: it counts as
// seen here, and its first visibility event when it is back says the rest.
class WindowVisibility {
 public:
  // changed: called with whether the window shows, each time that changes.
  WindowVisibility(Gtk::Window& window, std::function<void(bool seen)> changed);
  WindowVisibility(const WindowVisibility&) = delete;
  WindowVisibility& operator=(const WindowVisibility&) = delete;

 private:
  bool VisibilityChanged(GdkEventVisibility* event);
  bool Unmapped(GdkEventAny* event);
  void Set(bool seen);

  std::function<void(bool)> changed_;
  bool seen_ = true;
};

}  // namespace platform
