#pragma once

#include "platform/glib/GLibPtr.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

typedef struct _GSubprocess GSubprocess;

namespace testing_support {

// A process a test starts: the program, a tray host, a watcher, a server.
// It never outlives the test, however the test ends: it leads a process
// group of its own, which the destructor ends whole, and the kernel kills
// it when the test process dies (a crash, an abort, CTest's time-out),
// since no destructor runs then. Its output goes to files, never to the
// test's own output: CTest reads that to its end, so a process left
// holding it would keep a failed test waiting for its time-out.
class ChildProcess {
 public:
  // Runs command (the first word looked up on PATH) with the test's
  // environment plus `environment`; its output goes to NAME.out and
  // NAME.err in outputFolder, NAME being the command's file name and a
  // serial number.
  ChildProcess(const std::vector<std::string>& command, const std::filesystem::path& outputFolder,
               const std::map<std::string, std::string>& environment = {});
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Ends every process of its group that still runs, and waits for them.
  ~ChildProcess();

  int Pid() const { return pid_; }
  bool HasExited() const { return exited_; }
  // Whether it ended within the time.
  [[nodiscard]] bool WaitUntilExited(std::chrono::milliseconds timeout) const;
  // Once it has ended by itself: its exit status; nothing while it runs
  // or when a signal ended it.
  std::optional<int> ExitStatus() const;
  std::optional<int> TermSignal() const;
  // How it ended, for a failure message: "still running", "exit status 1",
  // "signal 6".
  std::string Ending() const;

  void Signal(int signal) const;
  // SIGKILL to every process of its group.
  void KillGroup() const;

  std::string StandardOutput() const;
  std::string StandardError() const;

  static constexpr std::chrono::milliseconds kEndTimeout{5000};

 private:
  platform::GObjectPtr<GSubprocess> process_;
  int pid_ = 0;
  bool exited_ = false;
  std::filesystem::path stdoutPath_;
  std::filesystem::path stderrPath_;
};

}  // namespace testing_support
