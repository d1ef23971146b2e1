#include "platform/browser/engine/SandboxCheck.h"

#include "platform/base/Exception.h"
#include "platform/base/UserTexts.h"
#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace platform::sandbox_check {

namespace {

// Where the engine runs them from: its build names these paths.
constexpr const char* kBubblewrap = "/usr/bin/bwrap";
constexpr const char* kDBusProxy = "/usr/bin/xdg-dbus-proxy";

// Ample for a child that only returns.
constexpr std::size_t kChildStackBytes = 16384;

// A child made in a user namespace of its own has passed the test by being
// made at all.
int EndAtOnce(void* /*unused*/) { return 0; }

// What the user reads for the errno of a refused user namespace.
std::string WhyNoUserNamespace(int refusal) {
  // ENOSPC is the kernel's answer where user.max_user_namespaces allows
  // none; its own text, "No space left on device", would mislead.
  if (refusal == ENOSPC) {
    return texts::kUserNamespaceLimit;
  }
  return std::strerror(refusal);
}

// Zero when a user namespace can be made, else the errno of the refusal.
int TryUserNamespace() {
  // The child shares our memory and we wait while it runs, as with vfork,
  // so no copy of the address space is made: it costs about a tenth of a
  // millisecond, where fork() costs one or more.
  alignas(16) std::array<char, kChildStackBytes> stack{};
  const pid_t child = clone(EndAtOnce, stack.data() + stack.size(),
                            CLONE_NEWUSER | CLONE_VM | CLONE_VFORK | SIGCHLD, nullptr);
  if (child < 0) {
    return errno;
  }
  // The child has ended by now; this only reaps it.
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return 0;
}

// Empty when bubblewrap could make its sandbox, else what it said.
std::string TryBubblewrap() {
  // The namespaces and file systems the engine asks bubblewrap for around a
  // web process, around a program that ends at once.
  const char* const argv[] = {kBubblewrap,
                              "--die-with-parent",
                              "--unshare-pid",
                              "--unshare-uts",
                              "--unshare-ipc",
                              "--unshare-net",
                              "--ro-bind",
                              "/",
                              "/",
                              "--proc",
                              "/proc",
                              "--dev",
                              "/dev",
                              "true",
                              nullptr};
  GError* error = nullptr;
  auto process = AdoptGObject(g_subprocess_newv(
      argv, GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE),
      &error));
  if (!process) {
    return ErrorPtr(error)->message;
  }
  gchar* said = nullptr;
  if (!g_subprocess_communicate_utf8(process.get(), nullptr, nullptr, nullptr, &said, &error)) {
    return ErrorPtr(error)->message;
  }
  const CharPtr saidText(said);
  if (g_subprocess_get_successful(process.get())) {
    return "";
  }
  std::string text = saidText ? g_strstrip(saidText.get()) : "";
  return text.empty() ? std::string(kBubblewrap) + texts::kFailedSilently : text;
}

// Empty when the sandbox's programs are installed, else the first missing.
std::string MissingProgram() {
  for (const char* program : {kBubblewrap, kDBusProxy}) {
    if (access(program, X_OK) != 0) {
      return program;
    }
  }
  return "";
}

}  // namespace

void Require() {
  const std::string missing = MissingProgram();
  if (!missing.empty()) {
    throw Exception(std::string(texts::kSandboxCannotStart) + missing + texts::kIsNotInstalled);
  }
  // With a user namespace, bubblewrap makes every other namespace it needs
  // inside it.
  const int refusal = TryUserNamespace();
  if (refusal == 0) {
    return;
  }
  // Run as root, bubblewrap makes its namespaces with root's own rights and
  // needs no user namespace; only it can tell whether that works here. This
  // costs a few milliseconds, so it is asked only when the cheap test fails.
  const std::string said = TryBubblewrap();
  if (said.empty()) {
    return;
  }
  throw Exception(std::string(texts::kSandboxCannotStart) + texts::kNoUserNamespaces + " (" +
                  WhyNoUserNamespace(refusal) + ").\n" + said);
}

}  // namespace platform::sandbox_check
