// A service that cannot be reached, answers late, cuts its pages short or
// sends what is not HTTP: the program starts, shows the engine's error or
// the part of the page that came, answers its pictures at once, shows no
// box of its own, and its pictures work again once the service is back.
#include "ProgramFixture.h"

#include <iostream>

namespace testing_support {
namespace {

using Fault = TestSite::Fault;

struct FaultCase {
  const char* name;
  // Nothing listens on the service's port until it comes back.
  bool unreachable;
  Fault fault;
  // What the main pane shows while the fault lasts.
  const char* shown;
  // What it must not show: the end of a page cut short.
  const char* notShown;
};

class ServiceFaultTest : public ProgramFixture, public ::testing::WithParamInterface<FaultCase> {
 protected:
  // The program's picture, clicked while its page hangs, is not held up
  // by the page: its request reaches the site while the page still hangs,
  // well before the hang ends (half of it is a bound no load reaches; how
  // fast it is the benchmark's business).
  void ExpectAClickWhileThePageHangs(TestSite& site) {
    ASSERT_TRUE(site.WaitForRequests(ExchangePages::kHome, 1, 10s));
    const auto hangStarted = site.FirstAfter(ExchangePages::kHome, {})->at;
    const auto wellBeforeTheHangEnds = hangStarted + TestSite::kSlowAnswer / 2;
    ASSERT_TRUE(windows_.WaitUntilSettled(window_));
    const auto sent = TimedClick(Picture::Home);
    ASSERT_LT(sent, wellBeforeTheHangEnds) << "the window took half the hang to settle";
    std::optional<TestSite::Request> arrived;
    EXPECT_TRUE(WaitWhileRunning(
        [&] { return (arrived = site.FirstAfter(ExchangePages::kHome, sent)).has_value(); },
        std::chrono::duration_cast<std::chrono::milliseconds>(wellBeforeTheHangEnds -
                                                              Clock::now())))
        << "Home was not passed on while the page hung";
    ASSERT_TRUE(arrived.has_value());
    EXPECT_LT(arrived->at, wellBeforeTheHangEnds);
  }
};

TEST_P(ServiceFaultTest, TheProgramShowsTheFaultAndWorksAgainOnceTheServiceIsBack) {
  const FaultCase& fault = GetParam();
  std::unique_ptr<TestSite> site;
  if (!fault.unreachable) {
    site = std::make_unique<TestSite>();
    ExchangePages::ServeOn(*site);
    site->SetFault(fault.fault);
  }
  const auto started = Clock::now();
  Start();
  if (fault.fault == Fault::Slow) {
    ExpectAClickWhileThePageHangs(*site);
  }
  EXPECT_TRUE(WaitForPaneText(Pane::Main, fault.shown, 20s))
      << "the main pane shows: " << PaneText(Pane::Main);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  const std::string text = PaneText(Pane::Main);
  std::cout << fault.name << ": the main pane shows \"" << text.substr(0, 48) << "\" "
            << took.count() << " ms after start\n";
  if (fault.notShown != nullptr) {
    EXPECT_EQ(text.find(fault.notShown), std::string::npos) << text;
  }
  EXPECT_TRUE(ShowsOnlyItsWindow()) << "the program opened a window of its own";
  ASSERT_FALSE(Program().HasExited()) << Program().StandardError();

  if (!site) {
    site = std::make_unique<TestSite>();
    ExchangePages::ServeOn(*site);
  }
  site->SetFault(Fault::None);
  ExpectAllFourPicturesWork(*site, "the service back");
  EXPECT_TRUE(ShowsOnlyItsWindow());

  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(5s), 0) << Program().StandardError();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ServiceFaultTest,
    ::testing::Values(FaultCase{"Unreachable", true, Fault::None, "Could not connect", nullptr},
                      FaultCase{"Slow", false, Fault::Slow, ExchangePages::kHomeEnd, nullptr},
                      FaultCase{"ResetMidPage", false, Fault::ResetMidPage, "Connection reset",
                                ExchangePages::kHomeEnd},
                      FaultCase{"Truncated", false, Fault::Truncated, ExchangePages::kHomeText,
                                ExchangePages::kHomeEnd},
                      FaultCase{"MalformedStatus", false, Fault::MalformedStatus,
                                "Could not parse HTTP", ExchangePages::kHomeText},
                      FaultCase{"MalformedChunks", false, Fault::MalformedChunks,
                                ExchangePages::kHomeText, ExchangePages::kHomeEnd}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
