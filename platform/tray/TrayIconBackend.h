#pragma once

#include <gdkmm/pixbuf.h>
#include <glib.h>

#include <functional>
#include <string>
#include <vector>

namespace platform {

// One tray protocol's icon. It is offered from construction until
// destruction, comes back by itself when the tray host restarts, and reports
// the user's double-click on it, and every time a tray host starts or stops
// showing it.
class TrayIconBackend {
 public:
  // time is the X server time of the gesture, or GDK_CURRENT_TIME when the
  // protocol carries none.
  using ActivationHandler = std::function<void(guint32 time)>;
  // Shown() tells what changed.
  using HostHandler = std::function<void()>;

  struct Handlers {
    ActivationHandler onActivation;
    HostHandler onHostChange;
  };

  struct Look {
    std::string id;
    std::string title;
    // Empty for no tooltip.
    std::string tooltip;
    // The same picture in one or more sizes.
    std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  };

  TrayIconBackend() = default;
  TrayIconBackend(const TrayIconBackend&) = delete;
  TrayIconBackend& operator=(const TrayIconBackend&) = delete;
  virtual ~TrayIconBackend() = default;

  // Whether a tray host shows the icon now, so that the user can reach the
  // program through it.
  virtual bool Shown() const = 0;
};

}  // namespace platform
