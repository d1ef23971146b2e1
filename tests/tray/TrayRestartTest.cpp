// A panel restart: the tray host goes away and a new one comes; the icon is
// back in it within a second, and still restores the window.
#include "StatusNotifierTestHost.h"
#include "TrayFixture.h"

#include "platform/tray/TrayLog.h"

#include <chrono>

namespace testing_support {
namespace {

// Shorter than the 5 s the waits allow, so a slow icon is reported as late and not as missing.
constexpr auto kBackWithin = 1s;

using namespace platform::tray_log;

// No click comes before each test's double-click, so none can make it a
// triple-click: the double-click follows the minimize at once.
class TrayRestartTest : public TrayFixture {};

TEST_F(TrayRestartTest, TheIconDocksInANewXEmbedTray) {
  std::optional<TrayHost> tray(std::in_place, TrayHost::Kind::XEmbed);
  auto program = StartProgram();
  const int pid = program.process->Pid();
  ASSERT_TRUE(WaitUntil([&] { return DockedIcon(pid).has_value(); }, 2s));

  const int lost = TrayDecisions(*program.process, kNoTrayShows);
  tray.reset();
  EXPECT_FALSE(DockedIcon(pid).has_value());
  // The program has seen the tray go once the status icon's window came
  // back to the root; the manager's round trip after that shows whether it
  // became a client.
  ASSERT_TRUE(WaitForTrayDecision(*program.process, kNoTrayShows, lost + 1))
      << "the program did not see the tray go";
  ASSERT_TRUE(windows_.WaitForOwnerRoundTrip(program.window));
  EXPECT_EQ(windows_.ClientsOf(pid), std::vector<XWindow>{program.window})
      << "the undocked icon became a window of its own";

  tray.emplace(TrayHost::Kind::XEmbed);
  const auto back = std::chrono::steady_clock::now();
  std::optional<XWindow> icon;
  ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(pid)).has_value(); }, 5s));
  EXPECT_LE(std::chrono::steady_clock::now() - back, kBackWithin);

  ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program.window));
  const auto [x, y] = CentreOf(*icon);
  input_.DoubleClick(x, y);
  EXPECT_TRUE(WaitUntil([&] { return IsRestored(program.window); }, 5s));
}

TEST_F(TrayRestartTest, TheItemRegistersWithANewWatcher) {
  std::optional<TrayHost> watcher(std::in_place, TrayHost::Kind::StatusNotifierWatcher);
  StatusNotifierTestHost host;
  host.Register();
  auto program = StartProgram();
  const int pid = program.process->Pid();
  ASSERT_TRUE(host.WaitForItemOf(pid, 5s).has_value());

  watcher.reset();
  watcher.emplace(TrayHost::Kind::StatusNotifierWatcher);
  host.Register();
  const auto back = std::chrono::steady_clock::now();
  const auto item = host.WaitForItemOf(pid, 5s);
  ASSERT_TRUE(item.has_value()) << "the item did not register again: "
                                << program.process->StandardError();
  EXPECT_LE(std::chrono::steady_clock::now() - back, kBackWithin);

  ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program.window));
  host.DoubleClick(*item);
  EXPECT_TRUE(WaitUntil([&] { return IsRestored(program.window); }, 5s));
}

}  // namespace
}  // namespace testing_support
