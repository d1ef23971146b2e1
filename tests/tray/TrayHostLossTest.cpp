// The tray host goes away (a panel that crashes or is restarted) while the
// window is in the tray: the window comes back on the screen at once, as a
// normal window. Minimized while no tray is there, it is minimized to the
// taskbar; once a host shows the icon again, minimizing takes the window to
// the tray.
#include "StatusNotifierTestHost.h"
#include "TrayFixture.h"

#include "platform/tray/TrayLog.h"

#include <csignal>

namespace testing_support {
namespace {

using namespace platform::tray_log;

constexpr auto kBackWithin = 1s;

class TrayHostLossTest : public TrayFixture, public ::testing::WithParamInterface<TrayHost::Kind> {
 protected:
  void StartHost() {
    host_.emplace(GetParam());
    if (GetParam() == TrayHost::Kind::StatusNotifierWatcher) {
      panel_.emplace();
      panel_->Register();
    }
  }

  // Kills the host as a crash would.
  void KillHost() {
    kill(host_->Pid(), SIGKILL);
    host_.reset();
    panel_.reset();
  }

  void WaitForIcon(int pid) {
    if (GetParam() == TrayHost::Kind::XEmbed) {
      ASSERT_TRUE(WaitUntil([&] { return DockedIcon(pid).has_value(); }, 5s));
    } else {
      ASSERT_TRUE(panel_->WaitForItemOf(pid, 5s).has_value());
    }
  }

  void DoubleClickIcon(int pid) {
    PausePastMultiClick();
    if (GetParam() == TrayHost::Kind::XEmbed) {
      const auto [x, y] = CentreOf(*DockedIcon(pid));
      input_.DoubleClick(x, y);
    } else {
      panel_->DoubleClick(*panel_->ItemOf(pid));
    }
  }

  bool IsShown(XWindow window) const {
    const auto states = windows_.States(window);
    return IsListed(window) && windows_.IsMapped(window) &&
           std::find(states.begin(), states.end(), "_NET_WM_STATE_HIDDEN") == states.end();
  }

  std::optional<TrayHost> host_;
  std::optional<StatusNotifierTestHost> panel_;
};

TEST_P(TrayHostLossTest, TheWindowComesBackWhenTheHostGoesAndTheTrayTakesItAgainLater) {
  StartHost();
  auto program = StartProgram();
  const int pid = program.process->Pid();
  ASSERT_NO_FATAL_FAILURE(WaitForIcon(pid));
  ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program.window));

  const auto killed = std::chrono::steady_clock::now();
  KillHost();
  ASSERT_TRUE(WaitUntil([&] { return IsShown(program.window); }, 5s))
      << "the window did not come back: " << program.process->StandardError();
  EXPECT_LE(std::chrono::steady_clock::now() - killed, kBackWithin);

  // No tray: an ordinary minimize, to the taskbar, and back from there.
  ASSERT_TRUE(windows_.WaitUntilSettled(program.window));
  const int minimized = TrayDecisions(*program.process, kLeftOnTheTaskbar);
  Minimize(program.window);
  ASSERT_TRUE(WaitUntil([&] { return IsIconified(program.window); }, 5s));
  ASSERT_TRUE(WaitForTrayDecision(*program.process, kLeftOnTheTaskbar, minimized + 1))
      << "the program did not leave the minimized window on the taskbar";
  ASSERT_TRUE(windows_.WaitForOwnerRoundTrip(program.window));
  EXPECT_TRUE(IsIconified(program.window)) << "the window left the taskbar with no tray";
  ActivateFromTaskbar(program.window);
  ASSERT_TRUE(WaitUntil([&] { return IsRestored(program.window); }, 5s));

  // A tray again: minimizing takes the window there, and the restore
  // gesture brings it back.
  StartHost();
  ASSERT_NO_FATAL_FAILURE(WaitForIcon(pid));
  ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program.window));
  DoubleClickIcon(pid);
  EXPECT_TRUE(WaitUntil([&] { return IsRestored(program.window); }, 5s));
}

TEST_P(TrayHostLossTest, AWindowMinimizedWithNoTrayGoesToTheTrayWhenOneComes) {
  StartHost();
  auto program = StartProgram();
  const int pid = program.process->Pid();
  ASSERT_NO_FATAL_FAILURE(WaitForIcon(pid));
  const int lost = TrayDecisions(*program.process, kNoTrayShows);
  KillHost();
  ASSERT_TRUE(WaitForTrayDecision(*program.process, kNoTrayShows, lost + 1))
      << "the program did not see the tray go";
  ASSERT_TRUE(windows_.WaitForOwnerRoundTrip(program.window));
  EXPECT_TRUE(IsRestored(program.window)) << "losing the tray changed the shown window";

  Minimize(program.window);
  ASSERT_TRUE(WaitUntil([&] { return IsIconified(program.window); }, 5s));
  StartHost();
  ASSERT_NO_FATAL_FAILURE(WaitForIcon(pid));
  EXPECT_TRUE(WaitUntil([&] { return IsWithdrawn(program.window); }, 5s))
      << "the minimized window stayed on the taskbar beside its icon";
  DoubleClickIcon(pid);
  EXPECT_TRUE(WaitUntil([&] { return IsRestored(program.window); }, 5s));
}

INSTANTIATE_TEST_SUITE_P(Hosts, TrayHostLossTest,
                         ::testing::Values(TrayHost::Kind::XEmbed,
                                           TrayHost::Kind::StatusNotifierWatcher),
                         [](const auto& info) {
                           return std::string(info.param == TrayHost::Kind::XEmbed
                                                  ? "XEmbedTray"
                                                  : "StatusNotifierWatcher");
                         });

}  // namespace
}  // namespace testing_support
