#pragma once

#include <glib-object.h>

namespace platform {

// The class a window description declares a form's client area as
// ("FittedClientArea"): a fixed layout of controls at their places, as large
// as their places and sizes make it and no larger. GTK 3 sizes a window that
// is not resizable to the natural size of what it holds, up to the monitor's
// work area (gtk_window_compute_hints), and a web view's natural size is
// its page's whole size, which the engine updates without asking for a new
// layout: the next layout of the view (its web process ending, say) grew the
// window to the screen's height. Here the natural size is the least size, so
// nothing a control would like beyond its own size grows the form.
class FittedClientArea {
 public:
  static GType ControlType();
};

}  // namespace platform
