#pragma once

#include <optional>
#include <string>

namespace testing_support {

// Why the kernel refuses this process a new user namespace (a chroot, a
// container, user.max_user_namespaces=0), or nothing when it allows one. A
// test whose set-up makes one skips with this reason at its start.
std::optional<std::string> UserNamespacesRefused();

}  // namespace testing_support
