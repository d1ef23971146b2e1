#pragma once

namespace testing_support {

// GIO's network monitor for the test process, in place of the desktop's:
// the test says when the network goes and comes back. Installed through
// GIO's extension point before anything asks for the default monitor, it
// then is that monitor for the rest of the process.
namespace test_network_monitor {

// Returns whether it is the process's monitor (false: another was made
// before it could be installed).
[[nodiscard]] bool Install();
// Whether the monitor reports a network: it emits "network-changed".
void SetNetworkAvailable(bool available);

}  // namespace test_network_monitor

}  // namespace testing_support
