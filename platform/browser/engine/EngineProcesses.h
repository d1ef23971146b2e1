#pragma once

#include <chrono>

namespace platform {

// The engine's own processes that this program started: its network
// process and its web processes with their sandbox. They go on for a moment
// after the last view and the web context are gone, writing what they still
// hold into the session's folders.
namespace engine_processes {

// Whether any of them still runs.
bool AnyRunning();
// Runs the main loop, so that the engine can reap them, until none runs
// or the time is up. Returns whether all are gone.
bool WaitUntilGone(std::chrono::milliseconds limit);

}  // namespace engine_processes

}  // namespace platform
