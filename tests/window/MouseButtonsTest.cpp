// The mouse's back and forward buttons step back and forward through the
// main pane's history as the Back and Forward pictures do, wherever over the
// window the pointer is; over a popup, through its own page's history.
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"

namespace testing_support {
namespace {

enum class Over { MainPane, LowerPane, Popup };

struct ButtonCase {
  const char* name;
  Over over;
};

class MouseButtonsTest : public FormFixture, public ::testing::WithParamInterface<ButtonCase> {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/", "<a id='next' href='rates.htm'>All rates</a>");
    // With a page behind it, that a step meant for the popup would show.
    site_.Page("/obm/rates.htm",
               "<a id='window' href='first.htm' target='_blank' "
               "style='display:block;height:200px'>Rates window</a>");
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    site_.Page("/obm/first.htm", "<a id='next' href='second.htm'>Second</a>");
    site_.Page("/obm/second.htm", "<p>Second</p>");
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  // Follows the page's link "next", as the user would.
  static void FollowNext(WebKitWebView* view, const std::string& to) {
    Evaluate(view, "document.getElementById('next').click()", 5s);
    ASSERT_TRUE(WaitForLoaded(view, to, 10s));
  }

  // The middle of the window, in root coordinates.
  static std::pair<int, int> CentreOfWindow(Gtk::Window& window) {
    int x = 0, y = 0;
    window.get_window()->get_origin(x, y);
    return {x + window.get_width() / 2, y + window.get_height() / 2};
  }

  TestSite site_;
};

TEST_P(MouseButtonsTest, TheBackAndForwardButtonsStepThroughTheHistory) {
  const Over over = GetParam().over;
  WebKitWebView* stepped = MainView();
  std::string first = HomeUrl;
  std::string second = site_.Url("/obm/rates.htm");
  std::pair<int, int> point;
  if (over == Over::Popup) {
    FollowNext(MainView(), second);
    const auto link = ScreenCentreOfElement(MainView(), "#window");
    ASSERT_TRUE(link.has_value());
    input_.Click(link->first, link->second);
    first = site_.Url("/obm/first.htm");
    second = site_.Url("/obm/second.htm");
    platform::PopupWindow* popup = WaitForPopupShowing(first);
    ASSERT_NE(popup, nullptr) << "no popup";
    ASSERT_TRUE(WaitUntilSettled(*popup));
    stepped = popup->View();
    point = CentreOfWindow(*popup);
  } else {
    point = CentreOf(over == Over::MainPane ? static_cast<Gtk::Widget&>(*Form1->CppWebBrowser1)
                                            : *Form1->CppWebBrowser2);
  }
  FollowNext(stepped, second);

  input_.Click(point.first, point.second, XInput::kBackButton);
  EXPECT_TRUE(WaitForLoaded(stepped, first, 10s)) << "the back button did not step back";
  input_.Click(point.first, point.second, XInput::kForwardButton);
  EXPECT_TRUE(WaitForLoaded(stepped, second, 10s)) << "the forward button did not step forward";

  EXPECT_EQ(UriOf(LowerView()), LowerPaneUrl) << "the lower pane left its page";
  EXPECT_EQ(site_.CountOf("/obm/1.htm"), 1);
  if (over == Over::Popup) {
    EXPECT_EQ(UriOf(MainView()), site_.Url("/obm/rates.htm")) << "the main pane stepped";
  }
}

INSTANTIATE_TEST_SUITE_P(Places, MouseButtonsTest,
                         ::testing::Values(ButtonCase{"OverTheMainPane", Over::MainPane},
                                           ButtonCase{"OverTheLowerPane", Over::LowerPane},
                                           ButtonCase{"OverAPopup", Over::Popup}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
