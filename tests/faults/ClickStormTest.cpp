// A storm of picture clicks, as fast as the X server takes them, mixed over
// all four pictures while pages load: the program neither falls over nor
// complains, and afterwards shows a page and answers every picture.
#include "ProgramFixture.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <iostream>
#include <random>

namespace testing_support {
namespace {

constexpr int kClicks = 2000;
constexpr unsigned kSeed = 20240605;
// Every answer of the site waits this long: pages are loading throughout.
constexpr auto kAnswerDelay = std::chrono::milliseconds(150);

class ClickStormTest : public ProgramFixture {
 protected:
  // Each click a press and a release on a picture picked at random; the
  // server has taken each click before the next is sent.
  void Storm(int clicks, unsigned seed) {
    Display* display = input_.Connection();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> pick(0, 3);
    for (int i = 0; i < clicks; ++i) {
      const auto [x, y] = CentreOf(kPictures[pick(random)]);
      XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
      XTestFakeButtonEvent(display, 1, True, CurrentTime);
      XTestFakeButtonEvent(display, 1, False, CurrentTime);
      XSync(display, False);
    }
  }

  // When the last request came, once the site has heard nothing for a while:
  // long enough for a program still working through the storm's events (a
  // slow build, under the sanitizers) to have asked for another page.
  static Clock::time_point LastRequestOnceQuiet(const TestSite& site) {
    constexpr auto kQuiet = std::chrono::milliseconds(2000);
    Clock::time_point last{};
    const bool quiet = WaitUntil(
        [&] {
          const auto requests = site.Requests();
          last = requests.empty() ? Clock::time_point{} : requests.back().at;
          return Clock::now() - last > kQuiet;
        },
        60s);
    EXPECT_TRUE(quiet) << "the program went on asking for pages for a minute";
    return last;
  }
};

TEST_F(ClickStormTest, TwoThousandClicksWhilePagesLoadLeaveTheProgramWorking) {
  TestSite site;
  ExchangePages::ServeOn(site);
  site.SetDelay(kAnswerDelay);
  Start();
  ASSERT_TRUE(site.WaitForRequests(ExchangePages::kHome, 1, 10s));

  const auto started = Clock::now();
  Storm(kClicks, kSeed);
  const auto sent = Clock::now();
  const auto stormMs = std::chrono::duration_cast<std::chrono::milliseconds>(sent - started);
  std::cout << kClicks << " clicks (seed " << kSeed << ") sent in " << stormMs.count() << " ms, "
            << kClicks * 1000 / std::max<long>(1, stormMs.count()) << " a second\n";

  const auto handled = LastRequestOnceQuiet(site);
  const auto settled =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::max(handled, sent) - sent);
  std::cout << "the last request the storm caused came " << settled.count()
            << " ms after the last click; the site had " << site.CountOf(ExchangePages::kHome)
            << " requests for the exchange page\n";
  // Back and Forward may have had nothing to go to; Home and Refresh show
  // the exchange page.
  EXPECT_TRUE(WaitForPaneText(Pane::Main, ExchangePages::kHomeEnd, 10s))
      << "the main pane shows: " << PaneText(Pane::Main);
  RecordProperty("settled_after_storm_ms", static_cast<int>(settled.count()));
  ASSERT_FALSE(Program().HasExited()) << Program().StandardError();
  EXPECT_TRUE(ShowsOnlyItsWindow()) << "the program opened a window of its own";

  site.SetDelay(0ms);
  PausePastMultiClick();  // The next click is not the storm's last one's second.
  ExpectAllFourPicturesWork(site, "after the storm");
  EXPECT_TRUE(ShowsOnlyItsWindow());
  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(5s), 0) << Program().StandardError();
}

}  // namespace
}  // namespace testing_support
