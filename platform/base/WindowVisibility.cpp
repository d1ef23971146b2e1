#include "platform/base/WindowVisibility.h"

namespace platform {

WindowVisibility::WindowVisibility(Gtk::Window& window, std::function<void(bool seen)> changed)
    : changed_(std::move(changed)) {
  // GTK does not ask the X server for a top-level window's visibility
  // events by itself.
  window.add_events(Gdk::VISIBILITY_NOTIFY_MASK);
  window.signal_visibility_notify_event().connect(
      sigc::mem_fun(*this, &WindowVisibility::VisibilityChanged), false);
  window.signal_unmap_event().connect(sigc::mem_fun(*this, &WindowVisibility::Unmapped), false);
}

bool WindowVisibility::VisibilityChanged(GdkEventVisibility* event) {
  Set(event->state != GDK_VISIBILITY_FULLY_OBSCURED);
  return false;  // Others may want to know too.
}

bool WindowVisibility::Unmapped(GdkEventAny*) {
  Set(true);
  return false;
}

void WindowVisibility::Set(bool seen) {
  if (seen != seen_) {
    seen_ = seen;
    changed_(seen);
  }
}

}  // namespace platform
