#include "platform/browser/engine/EngineProcesses.h"

#include <glib.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace platform::engine_processes {

namespace {

// The names the kernel gives them (cut to 15 characters): the engine's two
// helpers, and the sandbox and bus proxy it starts them in.
constexpr std::array kEngineNames = {"WebKitWebProces", "WebKitNetworkPr", "bwrap",
                                     "xdg-dbus-proxy"};

bool IsEngineName(const std::string& name) {
  for (const char* engine : kEngineNames) {
    if (name == engine) {
      return true;
    }
  }
  return false;
}

// From /proc/PID/stat: "PID (NAME) STATE PPID ...". The name may hold
// spaces and parentheses, so it ends at the last ')'.
bool IsLiveEngineChild(const std::filesystem::path& stat, pid_t parent) {
  std::ifstream file(stat);
  std::string line;
  if (!std::getline(file, line)) {
    return false;  // Gone while we looked.
  }
  const auto open = line.find('(');
  const auto close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) {
    return false;
  }
  const char state = line[close + 2];
  const pid_t ppid = static_cast<pid_t>(std::atol(line.c_str() + close + 4));
  // An ended process not yet reaped has let go of everything.
  return ppid == parent && state != 'Z' && state != 'X' &&
         IsEngineName(line.substr(open + 1, close - open - 1));
}

}  // namespace

bool AnyRunning() {
  const pid_t self = getpid();
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") == std::string::npos &&
        IsLiveEngineChild(entry.path() / "stat", self)) {
      return true;
    }
  }
  return false;
}

bool WaitUntilGone(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (AnyRunning()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace platform::engine_processes
