#pragma once

#include "ChildProcess.h"
#include "TempFolder.h"
#include "WaylandDesktop.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace testing_support {

// GNOME's compositor, mutter, as a headless Wayland display server with one
// virtual monitor and XWayland, on a D-Bus session bus of its own and with a
// runtime folder of its own. Its XWayland asks for the key in the
// authority file mutter writes there.
class MutterDesktop : public WaylandDesktop {
 public:
  // Returns once XWayland answers and mutter manages its windows. Throws
  // when it does not come up.
  MutterDesktop();
  ~MutterDesktop() override;

  std::map<std::string, std::string> Environment() const override;
  std::map<std::string, std::string> XEnvironment() const override;

  static constexpr std::chrono::milliseconds kStartTimeout{30000};

 private:
  std::string XDisplayFromOutput() const;
  std::string AuthorityFile() const;

  TempFolder runtime_;
  std::unique_ptr<ChildProcess> mutter_;
  std::string xDisplay_;
  std::string authority_;
};

}  // namespace testing_support
