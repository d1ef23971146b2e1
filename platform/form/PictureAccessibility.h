#pragma once

#include <glib-object.h>

namespace platform {

// The toolkit's side of a picture control: the class a window description
// declares a picture as ("TImage", an event box), whose accessible is a
// push button that offers the one action "click", as a screen reader
// expects of a button. A picture takes no keyboard focus, so that action
// is a screen reader's only way to press it.
class PictureAccessibility {
 public:
  static GType ControlType();
  // The control's signal for a click asked for through the action; it comes
  // from the main loop, after the screen reader has had its answer.
  static constexpr const char* kClickSignal = "accessible-click";
  static constexpr const char* kClickAction = "click";
};

}  // namespace platform
