/*
 * Writes one line to standard error, checking GLib's name first because a null pointer must not be
 * streamed.
 */
#include "platform/base/Warning.h"

#include <glib.h>

#include <cerrno>

#include <iostream>

namespace platform {

void Warn(const std::string& what) {
  const char* program = g_get_prgname();
  std::cerr << (program != nullptr ? program : program_invocation_short_name) << ": " << what
            << "\n";
}

}  // namespace platform
