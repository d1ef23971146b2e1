#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

using namespace std::chrono_literals;

// Runs the GLib main loop until the condition holds or the time is up.
// Returns whether the condition held. A wait whose result is ignored is a
// test that cannot fail, hence [[nodiscard]] here and on every Wait... of
// the test support.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout);

// Runs the GLib main loop for the given time.
void Pump(std::chrono::milliseconds duration);

}  // namespace testing_support
