#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <string>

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
  // The first key of the command as the desktop writes keys ("Alt+Left").
  static std::string KeyOf(PageCommand command);
};

}  // namespace platform
