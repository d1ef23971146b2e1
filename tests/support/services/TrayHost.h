#pragma once

#include "ChildProcess.h"
#include "TempFolder.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

// A tray host of the desktop, run as a process of its own (see
// ChildProcess) and stopped again with the test: trayer, an XEmbed system tray at the bottom right
// of the screen, or status-notifier-watcher, the D-Bus watcher with which items and hosts register
// (a test plays the host itself).
class TrayHost {
 public:
  enum class Kind { XEmbed, StatusNotifierWatcher };

  // Returns once the host serves: it owns the tray selection, or the
  // watcher answers on the bus. Throws when it does not come up.
  explicit TrayHost(Kind kind);
  TrayHost(const TrayHost&) = delete;
  TrayHost& operator=(const TrayHost&) = delete;
  // Returns once the host is gone from the display or the bus.
  ~TrayHost();

  int Pid() const { return process_->Pid(); }

  // Whether a host of that kind serves the test display or bus right now.
  static bool Serving(Kind kind);

  static constexpr std::chrono::milliseconds kStartTimeout{10000};

 private:
  static std::vector<std::string> CommandOf(Kind kind);

  Kind kind_;
  // Where its output goes.
  TempFolder output_;
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace testing_support
