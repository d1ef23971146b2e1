#pragma once

#include "ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// The caption of the program's main window, by which tests find it.
inline constexpr const char* kCaption = "Zolvat X change";

// The built program run as a user would run it, with its own home and XDG
// folders under `home`, its output kept in files there. Like every process
// a test starts, it ends with the test (see ChildProcess).
class ProgramProcess {
 public:
  ProgramProcess(const std::filesystem::path& home,
                 const std::map<std::string, std::string>& environment = {},
                 const std::vector<std::string>& arguments = {},
                 const std::string& executable = ProgramPath());
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;
  // Ends the program, and all it started, if it still runs.
  ~ProgramProcess() = default;

  int Pid() const { return process_.Pid(); }
  // The exit status once the program has ended by itself; nothing if it
  // still runs when the time is up or was ended by a signal.
  [[nodiscard]] std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool HasExited() const { return process_.HasExited(); }
  std::optional<int> TermSignal() const { return process_.TermSignal(); }
  // How it ended, for a failure message.
  std::string Ending() const { return process_.Ending(); }
  void Kill() { process_.KillGroup(); }
  std::string StandardError() const { return process_.StandardError(); }

  static std::string ProgramPath();

 private:
  ChildProcess process_;
};

// The program's environment for a home folder: HOME and the XDG folders
// inside it, the test display and session bus passed on.
std::map<std::string, std::string> HomeEnvironment(const std::filesystem::path& home);

}  // namespace testing_support
