#include "Wait.h"

#include <glib.h>

namespace testing_support {

namespace {

bool RunLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  bool timedOut = false;
  // A timer wakes the loop so that a condition on something outside it
  // (another process, the X server) is looked at again.
  const guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      timedOut = true;
      break;
    }
    g_main_context_iteration(nullptr, TRUE);
  }
  g_source_remove(tick);
  return !timedOut;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  return RunLoopUntil(condition, timeout);
}

void Pump(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  // The deadline is the condition: its outcome says nothing.
  RunLoopUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, duration + 1s);
}

}  // namespace testing_support
