#pragma once

#include "platform/glib/GLibPtr.h"

typedef struct _XDisplay Display;

// Xlib's own release functions, declared as Xlib declares them, so that
// headers need not pull in Xlib's macros (None, Bool), which break
// GoogleTest's names.
extern "C" {
int XCloseDisplay(Display* display);
int XFree(void* data);
}

namespace testing_support {

// An X window id, as Xlib's Window (kept apart from Xlib's macros).
using XWindow = unsigned long;

// Owns a connection to the X server.
using DisplayPtr = platform::CPtr<Display, XCloseDisplay>;

// Owns what Xlib hands over to be released with XFree: property data, a
// window's list of children, a window's name.
template <typename T>
using XPtr = platform::CPtr<T, XFree>;

}  // namespace testing_support
