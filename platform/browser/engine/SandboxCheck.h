#pragma once

#include <string>

namespace platform {

// Whether the engine's web-process sandbox can start on this system. The
// engine starts every web process, and its D-Bus proxy, through bubblewrap;
// where bubblewrap cannot make its namespaces, the engine aborts the whole
// program at the first page, with no word to the user. Asked before the web
// context is made, this turns that into an error the user can read.
namespace sandbox_check {

// Throws an Exception that says why when the sandbox cannot start.
void Require();

}  // namespace sandbox_check

}  // namespace platform
