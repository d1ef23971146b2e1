#include "WaylandDesktop.h"

#include <X11/Xlib.h>

#include <memory>

namespace testing_support {

bool WaylandDesktop::WindowManagerRuns(const std::string& display) {
  // XAUTHORITY, where the server asks for it, is read from the test's
  // environment: the caller sets it first.
  std::unique_ptr<Display, decltype(&XCloseDisplay)> connection(XOpenDisplay(display.c_str()),
                                                                XCloseDisplay);
  if (!connection) {
    return false;
  }
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  const bool runs = XGetWindowProperty(
                        connection.get(), DefaultRootWindow(connection.get()),
                        XInternAtom(connection.get(), "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
                        False, AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
                    count == 1;
  if (data != nullptr) {
    XFree(data);
  }
  return runs;
}

}  // namespace testing_support
