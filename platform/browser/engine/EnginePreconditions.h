#pragma once

namespace platform {

// What the engine needs of the system and of this process, met before its
// web context is made: that the web sandbox can start (it is never turned
// off), and that the engine brings up no GL in this process. A session is
// made only with one of these, made first.
class EnginePreconditions {
 public:
  // Throws an Exception that says why when the engine cannot run here.
  EnginePreconditions();
};

}  // namespace platform
