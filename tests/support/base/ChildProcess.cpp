#include "ChildProcess.h"

#include "Processes.h"
#include "Wait.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace {

// The test process, as the child sees its parent before exec.
pid_t testProcess = 0;

// Runs in the child between fork and exec, so only async-signal-safe calls.
void SetUpChild(gpointer) {
  setpgid(0, 0);
  // Sent when the thread that forked ends; tests start their processes
  // from the main thread, which lives as long as the test process.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != testProcess) {
    _exit(127);  // The test process died before the line above.
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& command,
                           const std::filesystem::path& outputFolder,
                           const std::map<std::string, std::string>& environment) {
  if (command.empty()) {
    throw std::invalid_argument("A child process needs a command");
  }
  static int serial = 0;
  const std::string name =
      std::filesystem::path(command.front()).filename().string() + "-" + std::to_string(++serial);
  stdoutPath_ = outputFolder / (name + ".out");
  stderrPath_ = outputFolder / (name + ".err");
  const auto launcher = platform::AdoptGObject(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
  for (const auto& [variable, value] : environment) {
    g_subprocess_launcher_setenv(launcher.get(), variable.c_str(), value.c_str(), TRUE);
  }
  g_subprocess_launcher_set_stdin_file_path(launcher.get(), "/dev/null");
  g_subprocess_launcher_set_stdout_file_path(launcher.get(), stdoutPath_.c_str());
  g_subprocess_launcher_set_stderr_file_path(launcher.get(), stderrPath_.c_str());
  testProcess = getpid();
  g_subprocess_launcher_set_child_setup(launcher.get(), &SetUpChild, nullptr, nullptr);
  std::vector<const char*> argv;
  argv.reserve(command.size() + 1);
  for (const auto& word : command) {
    argv.push_back(word.c_str());
  }
  argv.push_back(nullptr);
  GError* failure = nullptr;
  process_.reset(g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &failure));
  const platform::ErrorPtr error(failure);
  if (!process_) {
    throw std::runtime_error("Cannot start " + command.front() + ": " + error->message);
  }
  pid_ = std::stoi(g_subprocess_get_identifier(process_.get()));
  g_subprocess_wait_async(
      process_.get(), nullptr,
      [](GObject*, GAsyncResult*, gpointer exited) { *static_cast<bool*>(exited) = true; },
      &exited_);
}

ChildProcess::~ChildProcess() {
  // The whole group, even when its leader has ended: what it started may
  // still run.
  KillGroup();
  if (!WaitUntilExited(kEndTimeout) ||
      !WaitUntil([&] { return LiveProcessesInGroup(pid_).empty(); }, kEndTimeout)) {
    ADD_FAILURE() << "Process " << pid_ << " or one it started did not end when killed";
  }
}

bool ChildProcess::WaitUntilExited(std::chrono::milliseconds timeout) const {
  return WaitUntil([this] { return exited_; }, timeout);
}

std::optional<int> ChildProcess::ExitStatus() const {
  if (!exited_ || !g_subprocess_get_if_exited(process_.get())) {
    return std::nullopt;
  }
  return g_subprocess_get_exit_status(process_.get());
}

std::optional<int> ChildProcess::TermSignal() const {
  if (!exited_ || !g_subprocess_get_if_signaled(process_.get())) {
    return std::nullopt;
  }
  return g_subprocess_get_term_sig(process_.get());
}

std::string ChildProcess::Ending() const {
  if (const auto status = ExitStatus()) {
    return "exit status " + std::to_string(*status);
  }
  if (const auto signal = TermSignal()) {
    return "signal " + std::to_string(*signal);
  }
  return "still running";
}

void ChildProcess::Signal(int signal) const {
  if (!exited_) {
    g_subprocess_send_signal(process_.get(), signal);
  }
}

void ChildProcess::KillGroup() const {
  // ESRCH when the group is gone already: nothing to do.
  kill(-pid_, SIGKILL);
}

std::string ChildProcess::StandardOutput() const { return ReadFile(stdoutPath_); }

std::string ChildProcess::StandardError() const { return ReadFile(stderrPath_); }

}  // namespace testing_support
