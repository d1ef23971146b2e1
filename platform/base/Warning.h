#pragma once

#include <string>

namespace platform {

// Tells the user, on standard error, of a problem the program goes on
// after: "PROGRAM: what". Start-up may come before GLib knows the program's
// name; the executable's is used then.
void Warn(const std::string& what);

}  // namespace platform
