#pragma once

#include <gdk/gdk.h>

#include <optional>

namespace platform {

// What a key of the program's windows asks for. The main window steers its
// main pane with the first four and zooms the pane that has the focus; a
// popup does the same with its own page.
enum class PageCommand { Back, Forward, Home, Reload, ZoomIn, ZoomOut, ResetZoom };

// The keys, in one place for every window.
class PageShortcuts {
 public:
  // Nothing for a key that is no shortcut.
  static std::optional<PageCommand> CommandOf(const GdkEventKey* event);
};

}  // namespace platform
