// A maximize that the window manager forces on the fixed-size window, as a
// pager or a maximize button of the manager's own asks for it: the window
// gives the state back and keeps its fitted client area. On openbox, the
// test display's manager, and on weston and mutter through XWayland; weston's
// maximize button ignores the window's size hints.
#include "EnvironmentOverride.h"
#include "KernelFeatures.h"
#include "ManagerRequests.h"
#include "MutterDesktop.h"
#include "ProgramProcess.h"
#include "ProgramWindow.h"
#include "StatusNotifierTestHost.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "TrayHost.h"
#include "Wait.h"
#include "WestonDesktop.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {
namespace {

enum class Desktop { Openbox, Weston, Mutter };

class MaximizeTest : public ::testing::TestWithParam<Desktop> {
 protected:
  MaximizeTest() { SkipWithoutWebSandbox(); }

  void SetUp() override {
    site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site");
    if (GetParam() == Desktop::Openbox) {
      tray_.emplace(TrayHost::Kind::XEmbed);
    } else {
      if (GetParam() == Desktop::Weston) {
        wayland_ = std::make_unique<WestonDesktop>();
      } else {
        wayland_ = std::make_unique<MutterDesktop>();
      }
      // The test's own X connections go to XWayland.
      onXWayland_.emplace(wayland_->XEnvironment());
      tray_.emplace(TrayHost::Kind::StatusNotifierWatcher);
      panel_.emplace();
      panel_->Register();
    }
    windows_ = std::make_unique<XWindows>();
  }

  bool Maximized(XWindow window) const {
    const auto states = windows_->States(window);
    return std::find_if(states.begin(), states.end(), [](const std::string& state) {
             return state.find("MAXIMIZED") != std::string::npos;
           }) != states.end();
  }

  // What a failure needs to tell a slow manager from a wrong size.
  std::string Described(XWindow window) const {
    const auto client = windows_->ClientArea(window);
    const auto screen = windows_->Screen();
    std::string text =
        "client " + std::to_string(client.width) + "x" + std::to_string(client.height) + " at " +
        std::to_string(client.x) + "," + std::to_string(client.y) + " on a screen of " +
        std::to_string(screen.width) + "x" + std::to_string(screen.height) + ", states:";
    for (const auto& state : windows_->States(window)) {
      text += " " + state;
    }
    return text;
  }

  std::map<std::string, std::string> Environment() const {
    return wayland_ ? wayland_->Environment() : std::map<std::string, std::string>{};
  }

  std::unique_ptr<WaylandDesktop> wayland_;
  std::optional<EnvironmentOverride> onXWayland_;
  std::optional<TrayHost> tray_;
  std::optional<StatusNotifierTestHost> panel_;
  std::unique_ptr<XWindows> windows_;
  TempFolder home_;
  TestSite site_;
};

TEST_P(MaximizeTest, AForcedMaximizeIsGivenBackAndTheClientAreaStaysFitted) {
  ProgramProcess program(home_.Path(), Environment());
  const auto window = WaitForProgramWindow(*windows_, program);
  ASSERT_TRUE(window.has_value()) << program.StandardError();
  ASSERT_TRUE(WaitUntil([&] { return windows_->ClientArea(*window).width == 513; }, 10s))
      << Described(*window) << "\n"
      << program.StandardError();

  // Twice, as a user who tries again.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    ManagerRequests(*windows_).Maximize(*window);
    // The manager has taken the request (openbox and mutter refuse it for a
    // window of fixed size; weston maximizes it), then the program has read
    // what came of it and given the state back, and the manager has taken
    // that in turn.
    ASSERT_TRUE(windows_->WaitForManagerRoundTrip()) << "attempt " << attempt;
    ASSERT_TRUE(windows_->WaitForOwnerRoundTrip(*window)) << "attempt " << attempt;
    const auto client = windows_->ClientArea(*window);
    EXPECT_EQ(client.width, 513) << "attempt " << attempt;
    EXPECT_EQ(client.height, 649) << "attempt " << attempt;
    EXPECT_FALSE(Maximized(*window)) << "attempt " << attempt;
  }
  EXPECT_FALSE(program.HasExited()) << program.StandardError();
}

INSTANTIATE_TEST_SUITE_P(Desktops, MaximizeTest,
                         ::testing::Values(Desktop::Openbox, Desktop::Weston, Desktop::Mutter),
                         [](const auto& info) {
                           switch (info.param) {
                             case Desktop::Weston:
                               return "Weston";
                             case Desktop::Mutter:
                               return "Mutter";
                             default:
                               return "Openbox";
                           }
                         });

}  // namespace
}  // namespace testing_support
