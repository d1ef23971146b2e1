#pragma once

#include <functional>
#include <string>

namespace platform::default_program {

// Why the desktop could not open an address, in its own words.
using FailureHandler = std::function<void(const std::string& why)>;

// Hands the address to the user's own program for it, the desktop's default
// for its scheme or type (the web browser for a page of another site, the
// mail and phone programs for mailto: and tel:, the file manager for a
// folder), and returns at once. failed is called later, from the main
// loop, when the desktop could not open it; an exception it throws is
// reported as a handler's would be.
void Open(const std::string& uri, FailureHandler failed);

// As above; a failure is told on standard error.
void Open(const std::string& uri);

}  // namespace platform::default_program
