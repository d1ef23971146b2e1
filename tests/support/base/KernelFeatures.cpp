#include "KernelFeatures.h"

#include "platform/base/Exception.h"
#include "platform/browser/engine/SandboxCheck.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

namespace {

// Zero when the question, asked in a child of its own, succeeds there, else
// its errno; nothing when the child could not ask. The kernel refuses new
// namespaces to a process with threads, which the test's is, so a child
// asks, and its answer is all it gives back. Between fork and _exit it
// calls only system calls.
std::optional<int> ErrnoOfChild(bool (*question)(), std::string& failure) {
  const pid_t child = fork();
  if (child < 0) {
    failure = std::string("cannot fork to ask: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (child == 0) {
    _exit(question() ? 0 : errno);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    failure = "the child that asked did not end";
    return std::nullopt;
  }
  return WEXITSTATUS(status);
}

}  // namespace

std::optional<std::string> UserNamespacesRefused() {
  std::string failure;
  const auto refusal = ErrnoOfChild([] { return unshare(CLONE_NEWUSER) == 0; }, failure);
  if (!refusal) {
    return failure;
  }
  if (*refusal == 0) {
    return std::nullopt;
  }
  return std::string("the kernel refuses this process a user namespace (") +
         std::strerror(*refusal) +
         "), as in a chroot, in many containers and under user.max_user_namespaces=0";
}

std::optional<std::string> PrivateMountsRefused() {
  std::string failure;
  const auto refusal = ErrnoOfChild(
      [] {
        return unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
      },
      failure);
  if (!refusal) {
    return failure;
  }
  if (*refusal == 0) {
    return std::nullopt;
  }
  std::string why = "the kernel refuses this process a private mount namespace (";
  why += std::strerror(*refusal);
  why += ")";
  if (*refusal == EINVAL) {
    why += ": the root is no mount point, as in a plain chroot";
  }
  return why;
}

std::optional<std::string> WebSandboxRefused() {
  static const std::optional<std::string> refused = []() -> std::optional<std::string> {
    try {
      platform::sandbox_check::Require();
      return std::nullopt;
    } catch (const platform::Exception& error) {
      return error.Message();
    }
  }();
  return refused;
}

void SkipWithoutWebSandbox() {
  if (const auto refused = WebSandboxRefused()) {
    GTEST_SKIP() << "The web sandbox cannot start here, so the engine cannot run: " << *refused;
  }
}

}  // namespace testing_support
