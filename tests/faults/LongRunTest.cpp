// A long run of navigations on the main pane: the program's own memory, that
// of its UI process without the engine's processes, stays flat.
#include "ProgramFixture.h"

#include "Processes.h"

#include <iomanip>
#include <iostream>

namespace testing_support {
namespace {

constexpr int kNavigations = 500;
// Measured from here: what start-up and the first pages take is not growth.
constexpr int kBaseline = 50;
constexpr double kMostGrowthPercent = 10.0;

enum class Step { Home, Link, Back, Forward, Refresh };

struct StepCase {
  Step step;
  // The page it shows in the main pane.
  const char* shows;
};

// One round: each way of navigating the main pane once.
constexpr StepCase kRound[] = {{Step::Home, "home"},
                               {Step::Link, "rates"},
                               {Step::Back, "home"},
                               {Step::Forward, "rates"},
                               {Step::Refresh, "rates"}};

class LongRunTest : public ProgramFixture {
 protected:
  void Take(Step step) {
    switch (step) {
      case Step::Home:
        return Click(Picture::Home);
      case Step::Link:
        return ClickMainPane();
      case Step::Back:
        return Click(Picture::Back);
      case Step::Forward:
        return Click(Picture::Forward);
      case Step::Refresh:
        return Click(Picture::Refresh);
    }
  }

  // The UI process's resident memory once the program has seen the last
  // page's load end.
  long SettledMemoryKiB() {
    EXPECT_TRUE(WaitForLoadsEnded()) << "the last page's load did not end";
    return ResidentKiB(Pid()).value_or(0);
  }
};

TEST_F(LongRunTest, FiveHundredNavigationsLeaveTheProgramsOwnMemoryFlat) {
  TestSite site;
  ExchangePages::ServeOn(site);
  Start();
  ASSERT_TRUE(WaitUntil([&] { return ExchangePages::ShownCount(site, "home") == 1; }, 10s));
  long baseline = 0;
  const auto started = Clock::now();
  for (int navigation = 1; navigation <= kNavigations; ++navigation) {
    const StepCase& step = kRound[(navigation - 1) % std::size(kRound)];
    const int before = ExchangePages::ShownCount(site, step.shows);
    Take(step.step);
    ASSERT_TRUE(WaitForShown(site, step.shows, before))
        << "navigation " << navigation << " did not show the " << step.shows << " page";
    if (navigation == kBaseline) {
      baseline = SettledMemoryKiB();
    } else if (navigation % 100 == 0) {
      std::cout << "navigation " << navigation << ": UI process " << ResidentKiB(Pid()).value_or(0)
                << " KiB\n";
    }
  }
  const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started);
  const long last = SettledMemoryKiB();
  ASSERT_GT(baseline, 0);
  const double growth =
      100.0 * static_cast<double>(last - baseline) / static_cast<double>(baseline);
  std::cout << kNavigations << " navigations in " << took.count() << " s; UI memory grew " << growth
            << " % from navigation " << kBaseline << " to " << kNavigations << " (" << baseline
            << " KiB to " << last << " KiB)\n";
  RecordProperty("ui_memory_growth_percent", std::to_string(growth));
  EXPECT_LT(growth, kMostGrowthPercent);
  EXPECT_TRUE(ShowsOnlyItsWindow());
  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(5s), 0) << Program().StandardError();
}

}  // namespace
}  // namespace testing_support
