#pragma once

#include <glibmm/exceptionhandler.h>

namespace platform {

// Runs the body of a handler that C code calls (a GObject signal of
// WebKitGTK, which has no C++ wrapper). An exception cannot unwind through
// C frames, so it is reported the way glibmm reports one from its own
// handlers, in the application's error box, and the fallback is returned.
template <typename Result, typename Body>
Result Guarded(Result fallback, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    Glib::exception_handlers_invoke();
    return fallback;
  }
}

template <typename Body>
void Guarded(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
    Glib::exception_handlers_invoke();
  }
}

}  // namespace platform
