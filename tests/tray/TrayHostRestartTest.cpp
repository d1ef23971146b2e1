// The tray host killed and started again, five times in a row, while the
// window is minimized to the tray: the window comes back on the screen each
// time the host goes, the icon comes back with the host, minimizing takes the
// window to the tray again, and the restore gesture still brings it back.
#include "StatusNotifierTestHost.h"
#include "TrayFixture.h"

#include <csignal>
#include <iostream>

namespace testing_support {
namespace {

constexpr int kRestarts = 5;

class TrayHostRestartTest : public TrayFixture {
 protected:
  // Kills the host as a crash would, and waits until it is gone.
  static void Kill(std::optional<TrayHost>& host) {
    kill(host->Pid(), SIGKILL);
    host.reset();
  }

  static long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
  }
};

TEST_F(TrayHostRestartTest, TheIconDocksAgainAfterEveryXEmbedTrayRestart) {
  std::optional<TrayHost> tray(std::in_place, TrayHost::Kind::XEmbed);
  auto program = StartProgram();
  const int pid = program.process->Pid();
  ASSERT_TRUE(WaitUntil([&] { return DockedIcon(pid).has_value(); }, 2s));
  MinimizeToTheTray(program.window);

  std::optional<XWindow> icon;
  for (int restart = 1; restart <= kRestarts; ++restart) {
    Kill(tray);
    ASSERT_TRUE(WaitUntil([&] { return IsListed(program.window); }, 5s))
        << "the window did not come back without its tray, restart " << restart;
    tray.emplace(TrayHost::Kind::XEmbed);
    const auto back = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(pid)).has_value(); }, 5s))
        << "no icon after restart " << restart << ": " << program.process->StandardError();
    std::cout << "restart " << restart << ": the icon docked " << MillisecondsSince(back)
              << " ms after the new tray came up\n";
    ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program.window));
  }
  // Nothing was clicked before: the double-click cannot be taken for a
  // triple-click, and follows at once.
  const auto [x, y] = CentreOf(*icon);
  input_.DoubleClick(x, y);
  EXPECT_TRUE(WaitUntil([&] { return IsRestored(program.window); }, 5s));
  ASSERT_FALSE(program.process->HasExited());
  windows_.Close(program.window);
  EXPECT_EQ(program.process->WaitForExit(10s), 0) << program.process->StandardError();
}

TEST_F(TrayHostRestartTest, TheItemRegistersAgainAfterEveryWatcherRestart) {
  std::optional<TrayHost> watcher(std::in_place, TrayHost::Kind::StatusNotifierWatcher);
  StatusNotifierTestHost host;
  host.Register();
  auto program = StartProgram();
  const int pid = program.process->Pid();
  ASSERT_TRUE(host.WaitForItemOf(pid, 5s).has_value());
  MinimizeToTheTray(program.window);

  std::optional<StatusNotifierTestHost::Item> item;
  for (int restart = 1; restart <= kRestarts; ++restart) {
    Kill(watcher);
    ASSERT_TRUE(WaitUntil([&] { return IsListed(program.window); }, 5s))
        << "the window did not come back without its tray, restart " << restart;
    watcher.emplace(TrayHost::Kind::StatusNotifierWatcher);
    host.Register();
    const auto back = std::chrono::steady_clock::now();
    item = host.WaitForItemOf(pid, 5s);
    ASSERT_TRUE(item.has_value()) << "no item after restart " << restart << ": "
                                  << program.process->StandardError();
    std::cout << "restart " << restart << ": the item registered " << MillisecondsSince(back)
              << " ms after the new host did\n";
    ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program.window));
  }
  host.DoubleClick(*item);
  EXPECT_TRUE(WaitUntil([&] { return IsRestored(program.window); }, 5s));
  ASSERT_FALSE(program.process->HasExited());
  windows_.Close(program.window);
  EXPECT_EQ(program.process->WaitForExit(10s), 0) << program.process->StandardError();
}

}  // namespace
}  // namespace testing_support
