// The window on screens of any size: at its place where it fits; on a
// screen too small, moved the least that shows its top strip and as much of
// the panes as fits, and a pane that is off the screen comes into view when
// the user goes into it. CTest runs this on the test display and on
// displays of their own of other sizes (ZOLVAT_TEST_SCREEN).
#include "PageSignals.h"
#include "ProgramFixture.h"
#include "Unit1.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testing_support {
namespace {

constexpr int kLeft = TForm1::Left;
constexpr int kTop = TForm1::Top;

// Where the frame's top goes when the window fits below its place, but not
// at it: flush with the bottom of the screen.
constexpr int kFlushWithBottom = -1;

constexpr const char* kLowerFocused = "lower-focused";

struct ScreenCase {
  int width, height;
  // Where the window's frame goes on that screen, which has no panels.
  int left, top;
  bool fits;
};

constexpr ScreenCase kScreens[] = {
    {1024, 600, kLeft, 0, false},
    {1024, 768, kLeft, kFlushWithBottom, true},
    {1280, 1024, kLeft, kTop, true},
    {3840, 2160, kLeft, kTop, true},
};

class ScreenFitTest : public ProgramFixture {
 protected:
  void SetUp() override {
    const auto screen = windows_.Screen();
    for (const ScreenCase& known : kScreens) {
      if (known.width == screen.width && known.height == screen.height) {
        screen_ = known;
      }
    }
    if (screen_.width == 0) {
      GTEST_SKIP() << "no case for a screen of " << screen.width << " x " << screen.height;
    }
    std::cout << "on a screen of " << screen.width << " x " << screen.height << "\n";
    ExchangePages::ServeOn(site_);
    // The lower pane's page says when it takes the focus: the window gave
    // it to the pane as the click went in, and decided there whether to move.
    site_.Page(ExchangePages::kNews, std::string("<p>") + ExchangePages::kNewsText +
                                         "</p><script>addEventListener('focus', () => { " +
                                         PageSignals::Send(kLowerFocused) + " });</script>");
    Start();
    if (screen_.top == kFlushWithBottom) {
      const auto area = WorkArea();
      screen_.top = area.y + area.height - windows_.Frame(window_).height;
    }
  }

  // The work area, as the window manager gives it.
  XWindows::Rect WorkArea() const {
    const auto area =
        windows_.Property(DefaultRootWindow(windows_.Connection()), "_NET_WORKAREA", XA_CARDINAL);
    if (area.size() < 4) {
      return windows_.Screen();
    }
    return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
            static_cast<int>(area[3])};
  }

  // Waits for the frame to come to that corner.
  bool WaitForFrameAt(int left, int top) const {
    return WaitWhileRunning(
        [&] {
          const auto frame = windows_.Frame(window_);
          return frame.x == left && frame.y == top && windows_.WaitUntilSettled(window_);
        },
        5s);
  }

  std::string FrameDescription() const {
    const auto frame = windows_.Frame(window_);
    return "the frame is at " + std::to_string(frame.x) + ", " + std::to_string(frame.y) + ", " +
           std::to_string(frame.width) + " x " + std::to_string(frame.height) + ", expected at " +
           std::to_string(screen_.left) + ", " + std::to_string(screen_.top);
  }

  ScreenCase screen_{};
  TestSite site_;
};

TEST_F(ScreenFitTest, TheWindowOpensAtItsPlaceOrTheLeastMovedThatShowsItsTop) {
  EXPECT_TRUE(WaitForFrameAt(screen_.left, screen_.top))
      << FrameDescription() << Program().StandardError();
  const auto client = windows_.ClientArea(window_);
  const auto area = WorkArea();
  EXPECT_GE(client.y, area.y) << "the pictures are off the screen";
  EXPECT_EQ(client.y + client.height <= area.y + area.height, screen_.fits);
  EXPECT_TRUE(WaitForPaneText(Pane::Main, ExchangePages::kHomeText, 10s)) << PaneText(Pane::Main);
}

TEST_F(ScreenFitTest, APaneOffTheScreenComesIntoViewWhenTheUserGoesIntoIt) {
  ASSERT_TRUE(WaitForFrameAt(screen_.left, screen_.top))
      << FrameDescription() << Program().StandardError();
  ASSERT_TRUE(WaitForPaneText(Pane::Lower, ExchangePages::kNewsText, 10s));
  const auto area = WorkArea();
  const auto client = windows_.ClientArea(window_);
  // The middle of what shows of the lower pane.
  const int shownBottom = std::min(client.y + kClientHeight, area.y + area.height);
  const int focused = PageSignals::Count(site_, kLowerFocused);
  input_.Click(client.x + 100, (client.y + kLowerPaneTop + shownBottom) / 2);
  const int lowest = area.y + area.height;
  if (screen_.fits) {
    // Any move the window asked for on taking the focus was sent before it
    // reads the ping, and the window manager has carried it out by the end
    // of its round trip.
    ASSERT_TRUE(PageSignals::WaitFor(site_, kLowerFocused, focused + 1, 10s))
        << "the lower pane took no focus";
    ASSERT_TRUE(windows_.WaitForOwnerRoundTrip(window_));
    const auto frame = windows_.Frame(window_);
    EXPECT_EQ(frame.x, screen_.left);
    EXPECT_EQ(frame.y, screen_.top) << "a window that fits was moved";
    return;
  }
  EXPECT_TRUE(WaitWhileRunning(
      [&] { return windows_.ClientArea(window_).y + kClientHeight == lowest; }, 5s))
      << "the lower pane ends at " << windows_.ClientArea(window_).y + kClientHeight
      << ", the screen at " << lowest;
  EXPECT_EQ(windows_.Frame(window_).x, screen_.left) << "moved sideways";

  // Back in the main pane, the window is where it opened, pictures and all.
  ClickMainPane();
  EXPECT_TRUE(WaitForFrameAt(screen_.left, screen_.top))
      << FrameDescription() << Program().StandardError();
}

}  // namespace
}  // namespace testing_support
