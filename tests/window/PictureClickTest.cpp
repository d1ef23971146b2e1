// A picture is a button only in what it reports: a left-button press and
// release over it, given through the X server as a user gives them.
#include "FormFixture.h"
#include "Wait.h"
#include "WebProbe.h"

namespace testing_support {
namespace {

// Plays pointer gestures on each of the four pictures and counts how often its click signal fires.
// Each case pairs a gesture with the count expected from one picture; the fixture turns the
// gesture into input, and the test connects a counter, plays it, waits for the input to be handled
// and compares. A last test clicks beside the pictures and expects no signal at all.
enum class Gesture { Click, PressInsideReleaseOutside, DoubleClick, RightClick, MiddleClick };

struct ClickCase {
  const char* name;
  Gesture gesture;
  int expectedClicks;
};

class PictureClickTest : public FormFixture, public ::testing::WithParamInterface<ClickCase> {
 protected:
  void Perform(Gesture gesture, Gtk::Widget& picture) {
    const auto [x, y] = CentreOf(picture);
    switch (gesture) {
      case Gesture::Click:
        input_.Click(x, y);
        break;
      case Gesture::PressInsideReleaseOutside:
        input_.MoveTo(x, y);
        input_.Press(1);
        // A picture is 29 x 28, four in a row take 116 pixels, so 200 each way from a centre lands
        // clear of them all.
        input_.MoveTo(x + 200, y + 200);
        input_.Release(1);
        break;
      case Gesture::DoubleClick:
        input_.DoubleClick(x, y);
        break;
      case Gesture::RightClick:
        // X numbers the buttons 1 left, 2 middle, 3 right.
        input_.Click(x, y, 3);
        break;
      case Gesture::MiddleClick:
        input_.Click(x, y, 2);
        break;
    }
  }
};

TEST_P(PictureClickTest, OnlyAPressAndReleaseOverThePictureIsAClick) {
  ShowForm();
  const ClickCase& gesture = GetParam();
  for (platform::TImage* picture : {Form1->Image1, Form1->Image2, Form1->Image3, Form1->Image4}) {
    int clicks = 0;
    sigc::connection counter = picture->signal_click().connect([&] { ++clicks; });
    Perform(gesture.gesture, *picture);
    // The signal fires only as the window handles the input, so disconnecting before this would
    // lose clicks and let the zero cases pass wrongly.
    ASSERT_TRUE(WaitUntilInputHandled());
    // The handler holds a reference to this round's count, so it must be gone before the round
    // ends.
    counter.disconnect();
    EXPECT_EQ(clicks, gesture.expectedClicks)
        << gtk_buildable_get_name(GTK_BUILDABLE(picture->gobj()));
    // Keeps this picture's last press from joining the next one's first into a multiple click.
    PausePastMultiClick();
  }
}

INSTANTIATE_TEST_SUITE_P(Gestures, PictureClickTest,
                         ::testing::Values(ClickCase{"Click", Gesture::Click, 1},
                                           ClickCase{"PressInsideReleaseOutside",
                                                     Gesture::PressInsideReleaseOutside, 0},
                                           ClickCase{"DoubleClick", Gesture::DoubleClick, 1},
                                           ClickCase{"RightClick", Gesture::RightClick, 0},
                                           ClickCase{"MiddleClick", Gesture::MiddleClick, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain test on the parameterised fixture: it runs once, and has no parameter to ask for.
TEST_F(PictureClickTest, ClickingTheLabelOrTheBackgroundDoesNothing) {
  ShowForm();
  int clicks = 0;
  std::vector<sigc::connection> counters;
  for (platform::TImage* picture : {Form1->Image1, Form1->Image2, Form1->Image3, Form1->Image4}) {
    counters.push_back(picture->signal_click().connect([&] { ++clicks; }));
  }
  ClickOn(*Form1->Label1);
  int originX = 0, originY = 0;
  // The input takes root coordinates, so the offsets below are added to the window's origin.
  Form1->get_window()->get_origin(originX, originY);
  input_.Click(originX + 160, originY + 14);  // Background between the pictures and the label.
  input_.Click(originX + 30, originY + 30);   // The white strip under the pictures.
  ASSERT_TRUE(WaitUntilInputHandled());
  // One count serves all four pictures, since none of them may fire.
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(UriOf(MainView()), HomeUrl);
}

}  // namespace
}  // namespace testing_support
