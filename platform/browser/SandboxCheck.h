#pragma once

#include <string>

namespace platform {

// Whether the engine's web-process sandbox can start on this system. The
// engine starts every web process, and its D-Bus proxy, through bubblewrap;
// where bubblewrap cannot make its namespaces, the engine aborts the whole
// program at the first page, with no word to the user. Asked before the web
// context is made, this turns that into an error the user can read.
class SandboxCheck {
 public:
  // Throws an Exception that says why when the sandbox cannot start.
  static void Require();

 private:
  // Zero when a user namespace can be made, else the errno of the refusal.
  static int TryUserNamespace();
  // Empty when bubblewrap could make its sandbox, else what it said.
  static std::string TryBubblewrap();
  // Empty when the sandbox's programs are installed, else the first missing.
  static std::string MissingProgram();
};

}  // namespace platform
