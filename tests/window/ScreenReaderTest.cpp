// A screen reader's user presses the pictures as buttons: each offers the
// "click" action, which runs its command, and names the key that does the
// same.
#include "ProgramFixture.h"

namespace testing_support {
namespace {

struct PictureCase {
  ProgramFixture::Picture picture;
  const char* key;
};

class ScreenReaderTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ExchangePages::ServeOn(site_);
    Start();
  }

  TestSite site_;
};

TEST_F(ScreenReaderTest, EachPictureIsAButtonWithAClickActionThatNamesItsKey) {
  const PictureCase pictures[] = {{Picture::Back, "Alt+Left"},
                                  {Picture::Forward, "Alt+Right"},
                                  {Picture::Home, "Alt+Home"},
                                  {Picture::Refresh, "F5"}};
  for (const auto& [picture, key] : pictures) {
    SCOPED_TRACE(AccessibleNameOf(picture));
    std::optional<ScreenReader::Button> button;
    ASSERT_TRUE(WaitWhileRunning(
        [&] {
          return (button = reader_.ButtonIn(Pid(), kCaption, AccessibleNameOf(picture)))
              .has_value();
        },
        10s))
        << "no push button of that name";
    EXPECT_EQ(button->actions, std::vector<std::string>{"click"});
    EXPECT_EQ(button->description, key);
  }
}

TEST_F(ScreenReaderTest, EachPicturesActionRunsItsCommand) {
  ASSERT_TRUE(WaitForPaneText(Pane::Main, ExchangePages::kHomeText, 10s));
  ExpectAllFourPicturesWork(site_, "pressed by a screen reader", Press::ScreenReader);
}

}  // namespace
}  // namespace testing_support
