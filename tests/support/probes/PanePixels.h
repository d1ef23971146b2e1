#pragma once

#include "XWindows.h"

namespace testing_support {

// How much of each pane shows its page, counted in the window's pixels as
// the X server holds them: the main pane's blue header bar (the test site's
// #4586e2) and the lower pane's dark news text. A pane left white has none.
struct PanePixels {
  int mainHeader = 0;
  int lowerText = 0;

  bool BothPainted() const { return mainHeader >= 513 * 20 && lowerText >= 100; }
  // Reads the program's main window.
  static PanePixels Of(const XWindows& windows, XWindow window);
};

}  // namespace testing_support
