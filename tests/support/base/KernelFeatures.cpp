#include "KernelFeatures.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace testing_support {

std::optional<std::string> UserNamespacesRefused() {
  // Asked in a child of its own: the kernel refuses a new user namespace to
  // a process with threads, which the test's is, and the answer is all the
  // child gives back. Between fork and _exit it calls only system calls.
  const pid_t child = fork();
  if (child < 0) {
    return std::string("cannot fork to ask: ") + std::strerror(errno);
  }
  if (child == 0) {
    _exit(unshare(CLONE_NEWUSER) == 0 ? 0 : errno);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return std::string("the child that asked did not end");
  }
  if (WEXITSTATUS(status) == 0) {
    return std::nullopt;
  }
  return std::string("the kernel refuses this process a user namespace (") +
         std::strerror(WEXITSTATUS(status)) +
         "), as in a chroot, in many containers and under user.max_user_namespaces=0";
}

}  // namespace testing_support
