#pragma once

#include "ChildProcess.h"
#include "TempFolder.h"
#include "WaylandDesktop.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace testing_support {

// A Wayland desktop as users run one: the weston compositor with XWayland,
// shown in a window of the test display (its X11 backend needs no input
// devices), with a runtime folder of its own. XWayland, weston's child, is
// in weston's process group and ends with it.
class WestonDesktop : public WaylandDesktop {
 public:
  // Returns once XWayland answers and weston's window manager runs on it.
  // Throws when weston or XWayland does not come up.
  WestonDesktop();
  ~WestonDesktop() override;

  std::map<std::string, std::string> Environment() const override;
  std::map<std::string, std::string> XEnvironment() const override;

  static constexpr std::chrono::milliseconds kStartTimeout{30000};

 private:
  std::string Log() const;
  std::string XDisplayFromLog() const;

  TempFolder runtime_;
  std::unique_ptr<ChildProcess> weston_;
  std::string xDisplay_;
};

}  // namespace testing_support
