#pragma once

#include <chrono>

namespace testing_support {

// Runs the main loop until this process's session bus connection, the one
// the program's code shares, has the bus's answer to a call made now. The
// bus answers a connection's calls in the order they came, and the
// connection hands the answers to their callers in that order, so by then
// whatever the bus itself answered to calls made before (a name nobody
// serves) has reached them: the barrier before a check that such a call
// changed nothing.
[[nodiscard]] bool WaitForSessionBusRoundTrip(std::chrono::milliseconds timeout);

}  // namespace testing_support
