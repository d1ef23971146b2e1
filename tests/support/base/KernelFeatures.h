#pragma once

#include <optional>
#include <string>

namespace testing_support {

// Why the kernel refuses this process a new user namespace (a chroot, a
// container, user.max_user_namespaces=0), or nothing when it allows one. A
// test whose set-up makes one skips with this reason at its start.
std::optional<std::string> UserNamespacesRefused();

// Why the kernel refuses this process a mount namespace whose mounts stay
// its own (in a plain chroot the root is no mount point, and cannot be made
// private), or nothing when it allows one. A test whose set-up makes one
// skips with this reason at its start.
std::optional<std::string> PrivateMountsRefused();

// Why the engine's web sandbox cannot start here (a plain chroot, a
// container without user namespaces), in the words of the program's own
// check, or nothing when it can. A test that shows pages or starts the
// program skips with this reason at its start. Asked once per process.
std::optional<std::string> WebSandboxRefused();

// Skips the current test, from its fixture's constructor or SetUp, when the
// web sandbox cannot start here.
void SkipWithoutWebSandbox();

}  // namespace testing_support
