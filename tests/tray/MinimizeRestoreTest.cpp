// Minimizing the window leaves only its icon in the XEmbed tray; a
// double-click on the icon brings the window back. Nothing else on the icon
// does anything.
#include "TrayFixture.h"

#include <algorithm>
#include <functional>

namespace testing_support {
namespace {

class MinimizeRestoreTest : public TrayFixture {
 protected:
  void SetUp() override {
    program_ = StartProgram();
    pid_ = program_.process->Pid();
    std::optional<XWindow> icon;
    // The icon docks a moment after the window appears, so it is polled for. The tests then click
    // and compare this one window id throughout.
    ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(pid_)).has_value(); }, 2s));
    icon_ = *icon;
  }

  void MinimizeAndWait(MinimizeRoute route = MinimizeRoute::Request) {
    ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program_.window, route));
    // Keeps the next click on the icon from being counted together with clicks made before.
    PausePastMultiClick();
  }

  void DoubleClickIcon(unsigned int button) {
    const auto [x, y] = CentreOf(icon_);
    input_.DoubleClick(x, y, button);
  }

  bool WaitRestored() {
    // The window manager finishes placing and focusing before the next step.
    return WaitUntil([&] { return IsRestored(program_.window); }, 5s) &&
           windows_.WaitUntilSettled(program_.window);
  }

  // Drags the window by its title bar, as a user moves it.
  void DragBy(int dx, int dy) {
    const auto frame = windows_.Frame(program_.window);
    const auto client = windows_.ClientArea(program_.window);
    // Halfway between the top of the frame and the top of the client area lies the title bar: with
    // the frame at y 100 and the client at 124, the press lands at 112.
    const int x = frame.x + frame.width / 2, y = frame.y + (client.y - frame.y) / 2;
    input_.MoveTo(x, y);
    input_.Press(1);
    // Ten small moves make a drag of it. Multiplying before dividing makes the last step land
    // exactly on the distance asked for: 120 across goes 12, 24 and so on to 120, and 125 still
    // ends at 125.
    for (int step = 1; step <= 10; ++step) {
      input_.MoveTo(x + dx * step / 10, y + dy * step / 10);
    }
    input_.Release(1);
    ASSERT_TRUE(windows_.WaitUntilSettled(program_.window));
  }

  // A member, so the tray is already serving when SetUp starts the program, and, declared before
  // program_, it is destroyed after it.
  TrayHost tray_{TrayHost::Kind::XEmbed};
  Running program_;
  int pid_ = 0;
  XWindow icon_ = 0;
};

TEST_F(MinimizeRestoreTest, MinimizingByAnyRouteWithdrawsTheWindowAndLeavesOnlyTheIcon) {
  const std::pair<MinimizeRoute, const char*> routes[] = {
      {MinimizeRoute::Request, "a request to the window manager"},
      {MinimizeRoute::WindowMenu, "the window menu"},
      {MinimizeRoute::FrameButton, "the frame's iconify button"}};
  for (const auto& [route, name] : routes) {
    SCOPED_TRACE(name);
    MinimizeAndWait(route);
    // Comparing the whole set catches a leftover menu or second window as well as the main window
    // still being mapped.
    EXPECT_EQ(MappedWindows(pid_), std::set<XWindow>{icon_});
    DoubleClickIcon(1);
    ASSERT_TRUE(WaitRestored());
  }
}

TEST_F(MinimizeRestoreTest, ADoubleClickWithAnyButtonRestoresTheWindowWhereItWasOnTopAndActive) {
  const auto opened = windows_.Frame(program_.window);
  DragBy(120, 80);
  const auto place = windows_.Frame(program_.window);
  // Had the drag failed, a program that restores its window to the opening position would pass the
  // comparisons below.
  ASSERT_NE(place.x, opened.x) << "the window did not move";
  for (unsigned int button : {1u, 2u, 3u}) {
    SCOPED_TRACE("button " + std::to_string(button));
    // Each button starts from a freshly minimized window, so none passes on the restore of the one
    // before.
    MinimizeAndWait();
    DoubleClickIcon(button);
    ASSERT_TRUE(WaitRestored());
    const auto frame = windows_.Frame(program_.window);
    EXPECT_EQ(frame.x, place.x);
    EXPECT_EQ(frame.y, place.y);
    EXPECT_EQ(frame.width, place.width);
    EXPECT_EQ(frame.height, place.height);
    const auto states = windows_.States(program_.window);
    EXPECT_EQ(std::count(states.begin(), states.end(), "_NET_WM_STATE_HIDDEN"), 0);
  }
}

TEST_F(MinimizeRestoreTest, OnAShownWindowASingleClickDoesNothingAndADoubleClickRaisesIt) {
  // With another window active and on top, a single click that raised or activated the program's
  // window would show in the checks below.
  const XWindow other = OpenForeignWindow();
  const auto [x, y] = CentreOf(icon_);
  input_.Click(x, y, 1);
  // Leaves time for a wrong reaction to show, and keeps this click from pairing with the
  // double-click that follows.
  PausePastMultiClick();
  EXPECT_EQ(windows_.ActiveWindow(), other);
  EXPECT_EQ(TopWindow(), other);

  DoubleClickIcon(1);
  EXPECT_TRUE(WaitRestored());
}

struct Fidget {
  const char* name;
  std::function<void(XInput&, int x, int y)> act;
};

TEST_F(MinimizeRestoreTest, SingleClicksPressesReleasesAndMovesOnTheIconDoNothing) {
  // Minimized only once: every fidget must leave the window withdrawn, so the next one starts from
  // the same state.
  MinimizeAndWait();
  const Fidget fidgets[] = {
      {"a click with button 1", [](XInput& in, int x, int y) { in.Click(x, y, 1); }},
      {"a click with button 2", [](XInput& in, int x, int y) { in.Click(x, y, 2); }},
      {"a click with button 3", [](XInput& in, int x, int y) { in.Click(x, y, 3); }},
      {"two clicks too far apart for a double-click",
       [](XInput& in, int x, int y) {
         in.Click(x, y, 1);
         PausePastMultiClick();
         in.Click(x, y, 1);
       }},
      {"a press dragged off the icon and released there",
       [](XInput& in, int x, int y) {
         in.MoveTo(x, y);
         in.Press(1);
         // The release comes with the pointer away from the icon, so the press has no matching
         // release over it.
         in.MoveTo(kAside.first, kAside.second);
         in.Release(1);
       }},
      {"the pointer moving across the icon",
       [](XInput& in, int x, int y) {
         // Nine positions two pixels apart, from 8 left of the centre to 8 right of it, with no
         // button pressed.
         for (int dx = -8; dx <= 8; dx += 2) {
           in.MoveTo(x + dx, y);
         }
       }},
  };
  const auto [x, y] = CentreOf(icon_);
  for (const auto& fidget : fidgets) {
    SCOPED_TRACE(fidget.name);
    fidget.act(input_, x, y);
    // The next fidget begins with the pointer off the icon, and the pause separates its clicks
    // from these.
    input_.MoveTo(kAside.first, kAside.second);
    PausePastMultiClick();
    EXPECT_TRUE(IsWithdrawn(program_.window));
    EXPECT_EQ(MappedWindows(pid_), std::set<XWindow>{icon_}) << "a window or menu opened";
  }
}

}  // namespace
}  // namespace testing_support
