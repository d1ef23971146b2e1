#include "platform/browser/engine/EnginePreconditions.h"

#include "platform/browser/engine/EngineGraphics.h"
#include "platform/browser/engine/SandboxCheck.h"

namespace platform {

EnginePreconditions::EnginePreconditions() {
  // Where the sandbox cannot start, neither does the program, with a reason
  // instead of the engine's abort at the first page.
  sandbox_check::Require();
  engine_graphics::Prepare();
}

}  // namespace platform
