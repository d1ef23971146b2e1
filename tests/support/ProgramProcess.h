#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

typedef struct _GSubprocess GSubprocess;

namespace testing_support {

// The caption of the program's main window, by which tests find it.
inline constexpr const char* kCaption = "Zolvat X change";

// The built program run as a user would run it, with its own home and XDG
// folders under `home`, its output kept in files there.
class ProgramProcess {
 public:
  ProgramProcess(const std::filesystem::path& home,
                 const std::map<std::string, std::string>& environment = {},
                 const std::vector<std::string>& arguments = {},
                 const std::string& executable = ProgramPath());
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;
  // Ends the program if it still runs.
  ~ProgramProcess();

  int Pid() const { return pid_; }
  // The exit status once the program has ended by itself; nothing if it
  // still runs when the time is up or was ended by a signal.
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool HasExited() const;
  std::optional<int> TermSignal() const;
  void Kill();
  std::string StandardError() const;

  static std::string ProgramPath();

 private:
  GSubprocess* process_ = nullptr;
  int pid_ = 0;
  bool exited_ = false;
  std::filesystem::path stderrPath_;
};

// The program's environment for a home folder: HOME and the XDG folders
// inside it, the test display and session bus passed on.
std::map<std::string, std::string> HomeEnvironment(const std::filesystem::path& home);

}  // namespace testing_support
