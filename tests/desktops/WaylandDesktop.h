#pragma once

#include <map>
#include <string>

namespace testing_support {

// A Wayland compositor with XWayland that a test runs, as users run one.
class WaylandDesktop {
 public:
  WaylandDesktop() = default;
  WaylandDesktop(const WaylandDesktop&) = delete;
  WaylandDesktop& operator=(const WaylandDesktop&) = delete;
  virtual ~WaylandDesktop() = default;

  // What a program started on this desktop finds in its environment:
  // XWayland's DISPLAY (and XAUTHORITY where it asks for one), the Wayland
  // socket's name and the runtime folder that holds it.
  virtual std::map<std::string, std::string> Environment() const = 0;
  // The part of it that the test's own X connections need.
  virtual std::map<std::string, std::string> XEnvironment() const = 0;

 protected:
  // Whether a window manager has taken over the display's root window.
  static bool WindowManagerRuns(const std::string& display);
};

}  // namespace testing_support
