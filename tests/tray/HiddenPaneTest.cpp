// While the window is in the tray its panes' pages are hidden, and the
// engine lets their timers fire further apart the longer they stay so. What
// a live page gets from the service still reaches it, as it comes: its data,
// and the desktop notifications it shows for it. When the window comes back,
// each pane shows the latest data at once, not at the next slowed timer.
#include "NotificationServer.h"
#include "TrayFixture.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <regex>
#include <thread>

namespace testing_support {
namespace {

using namespace std::chrono_literals;

// A live page: it follows a feed of prices, asking for the next as soon as
// one comes (the answer takes the site kFeedPace), and redraws its price
// from a timer 20 times a second, as exchange pages do. The price the feed
// marks as an alert becomes a desktop notification the moment it comes.
// While hidden, each redraw tells the site (GET /obm/tick?pane=NAME), as the
// moment the slowed timer fired.
std::string LivePage(const std::string& pane) {
  return R"(<!DOCTYPE html><title>Live</title><p id="price">Waiting</p><script>
let latest = 'none';
async function follow() {
  for (;;) {
    try {
      const answer = await fetch('/obm/feed?pane=)" +
         pane + R"(', { cache: 'no-store' });
      latest = await answer.text();
      if (latest.startsWith('alert')) new Notification('Price alert )" +
         pane + R"(', { body: latest });
    } catch (error) {
      await new Promise((done) => setTimeout(done, 100));
    }
  }
}
follow();
setInterval(() => {
  document.getElementById('price').textContent = 'Price ' + latest;
  if (document.hidden) fetch('/obm/tick?pane=)" +
         pane + R"(', { cache: 'no-store' });
}, 50);
</script>)";
}

constexpr auto kFeedPace = 100ms;
// How soon back from the tray each pane shows the latest price.
constexpr auto kLatestWithin = 3s;
// How far apart the hidden pages' timers fire before the window comes back:
// further than kLatestWithin, so that a pane whose timer still waited its
// slowed turn would show an old price then.
constexpr auto kSlowedTo = 3500ms;

class HiddenPaneTest : public TrayFixture {
 protected:
  void SetUp() override {
    site_.Page(ExchangePages::kHome, LivePage("main"));
    site_.Page(ExchangePages::kNews, LivePage("lower"));
    site_.Handle(ExchangePages::kTick, [](const TestSite::Request&) {
      TestSite::Response response;
      response.contentType = "text/plain";
      return response;
    });
    site_.Handle("/obm/feed", [this](const TestSite::Request& request) {
      std::this_thread::sleep_for(kFeedPace);
      std::atomic<int>& count = request.query == "pane=main" ? main_ : lower_;
      const int price = ++count;
      TestSite::Response response;
      response.contentType = "text/plain";
      response.body = (price == alertAt_ ? "alert " : "") + std::to_string(price);
      return response;
    });
    Start();
  }

  // The price the pane shows, or -1 while it shows none.
  int ShownPrice(Pane pane) const {
    static const std::regex kPrice("Price (alert )?([0-9]+)");
    std::smatch match;
    const std::string text = PaneText(pane);
    return std::regex_search(text, match, kPrice) ? std::stoi(match[2]) : -1;
  }

  // The longest time between two redraws of the hidden page in the pane
  // since the moment, as it told the site.
  std::chrono::milliseconds LongestTickGap(const std::string& pane, Clock::time_point since) const {
    std::optional<Clock::time_point> last;
    Clock::duration longest{};
    for (const auto& request : site_.Requests()) {
      if (request.path != ExchangePages::kTick || request.query != "pane=" + pane ||
          request.at < since) {
        continue;
      }
      if (last) {
        longest = std::max(longest, request.at - *last);
      }
      last = request.at;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
  }

  void RestoreFromTheTray() {
    std::optional<XWindow> icon;
    ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(Pid())).has_value(); }, 5s));
    PausePastMultiClick();
    const auto [x, y] = CentreOf(*icon);
    input_.DoubleClick(x, y, 1);
    ASSERT_TRUE(WaitWhileRunning([&] { return IsRestored(window_); }, 10s));
  }

  NotificationServer notifications_;
  TrayHost tray_{TrayHost::Kind::XEmbed};
  TestSite site_;
  std::atomic<int> main_{0};
  std::atomic<int> lower_{0};
  std::atomic<int> alertAt_{-1};
};

TEST_F(HiddenPaneTest, InTheTrayThePagesGetTheirDataAndNotifyAndBackTheyShowTheLatestAtOnce) {
  ASSERT_TRUE(WaitWhileRunning(
      [&] { return ShownPrice(Pane::Main) > 0 && ShownPrice(Pane::Lower) > 0; }, 20s))
      << "shown: " << PaneText(Pane::Main) << " / " << PaneText(Pane::Lower);
  ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(window_));
  const auto hidden = Clock::now();

  // The feed goes on in both panes while they are hidden.
  const int mainAtHiding = main_, lowerAtHiding = lower_;
  EXPECT_TRUE(WaitWhileRunning([&] { return main_ >= mainAtHiding + 20; }, 20s))
      << "main pane's prices while hidden: " << main_ - mainAtHiding;
  EXPECT_TRUE(WaitWhileRunning([&] { return lower_ >= lowerAtHiding + 20; }, 20s))
      << "lower pane's prices while hidden: " << lower_ - lowerAtHiding;

  // An alert in the feed reaches the desktop while the window is in the tray.
  alertAt_ = main_ + 5;
  EXPECT_TRUE(WaitWhileRunning(
      [&] { return notifications_.ShowingWithSummary("Price alert main").has_value(); }, 20s))
      << "no notification for the alert at " << alertAt_;
  EXPECT_TRUE(IsWithdrawn(window_)) << "the window left the tray for the notification";

  // Hidden until the engine has slowed both pages' timers well, as their
  // redraws show.
  EXPECT_TRUE(WaitWhileRunning(
      [&] {
        return LongestTickGap("main", hidden) >= kSlowedTo &&
               LongestTickGap("lower", hidden) >= kSlowedTo;
      },
      30s))
      << "the hidden pages' timers were not slowed: their redraws came at most "
      << LongestTickGap("main", hidden).count() << " ms and "
      << LongestTickGap("lower", hidden).count() << " ms apart";
  std::cout << "hidden "
            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - hidden).count()
            << " ms, the redraws then came " << LongestTickGap("main", hidden).count() << " ms and "
            << LongestTickGap("lower", hidden).count() << " ms apart\n";
  const int mainBack = main_, lowerBack = lower_;
  ASSERT_NO_FATAL_FAILURE(RestoreFromTheTray());
  // One answer may be on its way as the window comes back; a pane whose timer
  // still waited its slowed turn would show a price from seconds before.
  EXPECT_TRUE(WaitWhileRunning(
      [&] {
        return ShownPrice(Pane::Main) >= mainBack - 1 && ShownPrice(Pane::Lower) >= lowerBack - 1;
      },
      kLatestWithin))
      << "back from the tray at main " << mainBack << ", lower " << lowerBack
      << "; shown: " << PaneText(Pane::Main) << " / " << PaneText(Pane::Lower);
}

}  // namespace
}  // namespace testing_support
