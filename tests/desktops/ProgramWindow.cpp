#include "ProgramWindow.h"

#include "Wait.h"

namespace testing_support {

std::optional<XWindow> WaitForProgramWindow(const XWindows& windows,
                                            const ProgramProcess& program) {
  std::optional<XWindow> found;
  // Whether the time ran out shows in what was found.
  static_cast<void>(WaitUntil(
      [&] {
        for (XWindow window : windows.WindowsOf(program.Pid())) {
          if (windows.Title(window) == kCaption && windows.IsMapped(window)) {
            found = window;
            return true;
          }
        }
        return program.HasExited();
      },
      20s));
  return found;
}

}  // namespace testing_support
