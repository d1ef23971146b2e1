// One of the engine's processes killed under the program: the program keeps
// running, the pane that lost nothing keeps working, and the main pane comes
// back on the next Home or Refresh.
#include "ProgramFixture.h"

#include "Processes.h"

#include <csignal>
#include <iostream>

namespace testing_support {
namespace {

enum class Victim { MainWebProcess, LowerWebProcess, NetworkProcess };

struct CrashCase {
  const char* name;
  Victim victim;
  // The picture that brings the main pane back afterwards.
  ProgramFixture::Picture recovery;
};

constexpr int kTickMs = 100;
constexpr const char* kPaneNames[] = {"main", "lower"};
// What the page of ours says in a pane whose web process stopped.
constexpr const char* kStoppedText = "This page stopped working.";

class EngineCrashTest : public ProgramFixture, public ::testing::WithParamInterface<CrashCase> {
 protected:
  // Names are matched by their beginning, and the search covers all descendants of the program,
  // not only its direct children.
  std::vector<int> EngineProcesses(const std::string& prefix) const {
    std::vector<int> pids;
    for (const auto& process : DescendantsOf(Pid())) {
      if (process.name.starts_with(prefix)) {
        pids.push_back(process.pid);
      }
    }
    return pids;
  }

  int TicksOf(Pane pane) const {
    return ExchangePages::TickCount(*site_, kPaneNames[static_cast<int>(pane)]);
  }

  // Whether the pane's page goes on ticking over the next stretch of time.
  bool Ticks(Pane pane, std::chrono::milliseconds over = 700ms) const {
    // Ticks are counted from this moment on, so those made earlier do not make a stopped page look
    // alive. The wait ends as soon as three more have come in.
    const int before = TicksOf(pane);
    return WaitUntil([&] { return TicksOf(pane) >= before + 3; }, over);
  }

  // The web process that runs a pane's page: the one whose stopping stops
  // the pane's ticks while the other pane ticks on.
  std::optional<int> WebProcessOf(Pane pane) const {
    const Pane other = pane == Pane::Main ? Pane::Lower : Pane::Main;
    for (int pid : EngineProcesses("WebKitWebProc")) {
      kill(pid, SIGSTOP);
      const bool stopsThePane = StandsStillWhileTheOtherTicks(pane, other);
      kill(pid, SIGCONT);
      if (stopsThePane) {
        return pid;
      }
    }
    return std::nullopt;
  }

  // Whether the pane's ticks stand still while the other pane ticks on, the
  // other's ticks being the clock: a tick of the pane already on its way
  // comes in while the other ticks its first three, and after those none.
  bool StandsStillWhileTheOtherTicks(Pane pane, Pane other) const {
    if (!Ticks(other, 10s)) {
      return false;
    }
    const int still = TicksOf(pane);
    return Ticks(other, 10s) && TicksOf(pane) == still;
  }

  std::optional<int> VictimPid(Victim victim) const {
    switch (victim) {
      case Victim::MainWebProcess:
        return WebProcessOf(Pane::Main);
      case Victim::LowerWebProcess:
        return WebProcessOf(Pane::Lower);
      case Victim::NetworkProcess: {
        const auto pids = EngineProcesses("WebKitNetwork");
        // Exactly one network process is expected. With none or several the choice would be
        // unclear, so the result is empty and the test stops at its assertion.
        return pids.size() == 1 ? std::optional<int>(pids.front()) : std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::unique_ptr<TestSite> site_ = std::make_unique<TestSite>();
};

TEST_P(EngineCrashTest, TheProgramRunsOnAndTheMainPaneLoadsAgainOnTheNextNavigation) {
  const CrashCase& crash = GetParam();
  ExchangePages::ServeOn(*site_, kTickMs);
  Start();
  ASSERT_TRUE(Ticks(Pane::Main, 10s) && Ticks(Pane::Lower, 10s)) << "the pages did not load";
  const auto victim = VictimPid(crash.victim);
  ASSERT_TRUE(victim.has_value()) << "no such process of the engine";

  const auto killed = Clock::now();
  ASSERT_EQ(kill(*victim, SIGKILL), 0);
  ASSERT_TRUE(WaitUntil([&] { return !IsAlive(*victim); }, 5s));
  if (crash.victim == Victim::NetworkProcess) {
    // The engine has seen its network process go once it runs another.
    ASSERT_TRUE(WaitWhileRunning(
        [&] {
          const auto network = EngineProcesses("WebKitNetwork");
          return !network.empty() && network.front() != *victim;
        },
        10s))
        << "no network process after the kill";
  } else {
    const Pane stopped = crash.victim == Victim::MainWebProcess ? Pane::Main : Pane::Lower;
    const Pane spared = stopped == Pane::Main ? Pane::Lower : Pane::Main;
    // The program has seen the process go: the pane says that its page stopped.
    EXPECT_TRUE(WaitForPaneText(stopped, kStoppedText, 10s)) << PaneText(stopped);
    const int before = TicksOf(spared);
    EXPECT_TRUE(WaitWhileRunning([&] { return TicksOf(spared) >= before + 3; }, 10s))
        << "the other pane stopped with the killed process";
    std::cout
        << crash.name << ": the " << kPaneNames[static_cast<int>(spared)] << " pane ticked "
        << "on, and the other said its page stopped, "
        << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count()
        << " ms after the kill\n";
  }
  ASSERT_FALSE(Program().HasExited()) << Program().StandardError();
  const int shown = ExchangePages::ShownCount(*site_, "home");
  const auto clicked = Clock::now();
  Click(crash.recovery);
  EXPECT_TRUE(WaitUntil([&] { return ExchangePages::ShownCount(*site_, "home") > shown; }, 10s))
      << "the main pane did not load again";
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked);
  std::cout << crash.name << ": the main pane showed its page again " << took.count()
            << " ms after the click\n";
  RecordProperty("reload_after_crash_ms", static_cast<int>(took.count()));
  EXPECT_TRUE(Ticks(Pane::Main, 5s)) << "the main pane's page does not run";
  if (crash.victim == Victim::NetworkProcess) {
    EXPECT_TRUE(Ticks(Pane::Lower, 5s)) << "the lower pane lost the network for good";
  }
  EXPECT_TRUE(WaitForPaneText(Pane::Main, ExchangePages::kHomeText, 5s)) << PaneText(Pane::Main);
  EXPECT_TRUE(ShowsOnlyItsWindow()) << "the program opened a window of its own";

  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(5s), 0) << Program().StandardError();
}

// In the LowerWebProcess case the main pane lost nothing, yet Refresh must still load its page
// again.
INSTANTIATE_TEST_SUITE_P(
    Victims, EngineCrashTest,
    ::testing::Values(
        CrashCase{"MainWebProcessThenHome", Victim::MainWebProcess, ProgramFixture::Picture::Home},
        CrashCase{"MainWebProcessThenRefresh", Victim::MainWebProcess,
                  ProgramFixture::Picture::Refresh},
        CrashCase{"LowerWebProcess", Victim::LowerWebProcess, ProgramFixture::Picture::Refresh},
        CrashCase{"NetworkProcessThenHome", Victim::NetworkProcess, ProgramFixture::Picture::Home},
        CrashCase{"NetworkProcessThenRefresh", Victim::NetworkProcess,
                  ProgramFixture::Picture::Refresh}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
