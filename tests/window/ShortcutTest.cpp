// The keyboard on the window: Alt+Left, Alt+Right, Alt+Home, F5 and Ctrl+R
// run the pictures' commands on the main pane wherever the focus is, the
// page's own text fields included; Ctrl with plus, minus and 0 zoom the
// pane that has the focus.
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/site/ProgramAsks.h"

#include <X11/keysym.h>

namespace testing_support {
namespace {

// The same paths that HomeUrl and LowerPaneUrl add to the site's origin. If those change in
// ui/Unit1.h, these must follow, or the panes ask for pages that SetUp does not serve.
const std::string kHomePath = "/obm/";
const std::string kOtherPath = "/obm/rates.htm";
const std::string kLowerPath = "/obm/1.htm";

enum class Focus { MainPage, MainTextField, LowerPage };
enum class Command { Back, Forward, Home, Refresh };

struct ShortcutCase {
  const char* name;
  const char* key;
  // The keysym of the modifier key itself, such as XK_Alt_L, not a GDK state mask; 0 when the key
  // is pressed alone.
  unsigned int modifier;
  Focus focus;
  Command command;
};

class ShortcutTest : public FormFixture, public ::testing::WithParamInterface<ShortcutCase> {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    // Both main pages carry the field, so it can be read by its id whichever of them a command
    // ends on. The pages go up before ShowForm because the form's FormCreate sends both panes to
    // the site.
    const std::string field = "<input id='field' style='display:block;width:200px'>";
    site_.Page(kHomePath, "<h1 id='text'>Exchange</h1>" + field + "<a href='rates.htm'>Rates</a>");
    site_.Page(kOtherPath, "<h1 id='text'>Rates</h1>" + field);
    site_.Page(kLowerPath, "<p id='text'>Lower</p>");
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  // Goes round the pictures and keys under test. Called after SetUp, it leaves the exchange page
  // one step back in the main pane's history.
  void Load(const std::string& path) {
    platform::program_asks::Load(MainView(), site_.Url(path));
    ASSERT_TRUE(WaitForLoaded(MainView(), site_.Url(path), 10s));
  }

  // Puts the keyboard focus there with a click, as the user would.
  void FocusOn(Focus focus) {
    WebKitWebView* view = focus == Focus::LowerPage ? LowerView() : MainView();
    const auto place =
        ScreenCentreOfElement(view, focus == Focus::MainTextField ? "#field" : "#text");
    ASSERT_TRUE(place.has_value());
    // The listener is in place before the click, and the flag is cleared first so that an earlier
    // call's click cannot count. The closing 0 gives the script a known result to compare.
    ASSERT_EQ(
        Evaluate(view,
                 "window.clicked = false;"
                 "addEventListener('click', () => { window.clicked = true }, {once: true}); 0",
                 5s),
        "0");
    input_.Click(place->first, place->second);
    ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(view)); }, 2s));
    // The page has the click: a text field has the page's focus.
    ASSERT_TRUE(WaitUntil([&] { return Evaluate(view, "window.clicked", 1s) == "true"; }, 10s));
  }

  // The address alone would not show a reload, so the requests are counted too: the one made when
  // the window opened must remain the only one.
  void ExpectLowerPaneUntouched() {
    EXPECT_EQ(UriOf(LowerView()), LowerPaneUrl);
    EXPECT_EQ(site_.CountOf(kLowerPath), 1);
  }

  TestSite site_;
};

TEST_P(ShortcutTest, TheKeyRunsThePicturesCommandOnTheMainPane) {
  const ShortcutCase& shortcut = GetParam();
  Load(kOtherPath);
  // Forward needs a page ahead: stepping back from Rates leaves the history at the exchange page
  // with Rates after it.
  if (shortcut.command == Command::Forward) {
    Form1->Image1Click();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  }
  FocusOn(shortcut.focus);
  // Counted after the preparations, so that only requests caused by the key make a difference.
  const int homeVisits = site_.CountOf(kHomePath);
  const int otherVisits = site_.CountOf(kOtherPath);

  input_.Key(shortcut.key, shortcut.modifier);
  switch (shortcut.command) {
    case Command::Back:
      EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
      // A page ahead shows that the key stepped through the history; a fresh navigation to the
      // exchange page would have dropped Rates from it.
      EXPECT_TRUE(webkit_web_view_can_go_forward(MainView()));
      break;
    case Command::Forward:
      EXPECT_TRUE(WaitForLoaded(MainView(), site_.Url(kOtherPath), 10s));
      EXPECT_FALSE(webkit_web_view_can_go_forward(MainView()));
      break;
    case Command::Home:
      EXPECT_TRUE(site_.WaitForRequests(kHomePath, homeVisits + 1, 10s));
      EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
      break;
    case Command::Refresh:
      // The pane already shows this address, so waiting for the load alone could succeed before
      // the refresh had begun. The new request comes first.
      EXPECT_TRUE(site_.WaitForRequests(kOtherPath, otherVisits + 1, 10s));
      EXPECT_TRUE(WaitForLoaded(MainView(), site_.Url(kOtherPath), 10s));
      break;
  }
  // The checks below expect that nothing more happened, which means something only once the key
  // has been dealt with.
  ASSERT_TRUE(WaitUntilInputHandled());
  EXPECT_FALSE(webkit_web_view_is_loading(MainView())) << "another load started";
  ASSERT_TRUE(
      WaitUntilPageHandledKeys(shortcut.focus == Focus::LowerPage ? LowerView() : MainView()));
  // The comparison adds 1 for Home and 0 otherwise: with one earlier visit, Home must give 2,
  // while Back must show the page without a new request.
  EXPECT_EQ(site_.CountOf(kHomePath), homeVisits + (shortcut.command == Command::Home));
  EXPECT_EQ(Evaluate(MainView(), "document.getElementById('field').value", 2s), "")
      << "the key reached the page's text field";
  ExpectLowerPaneUntouched();
}

// The last argument makes each case's name part of the test's name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShortcutTest,
    ::testing::Values(
        ShortcutCase{"AltLeftInATextField", "Left", XK_Alt_L, Focus::MainTextField, Command::Back},
        ShortcutCase{"AltRight", "Right", XK_Alt_L, Focus::MainPage, Command::Forward},
        ShortcutCase{"AltHomeFromTheLowerPane", "Home", XK_Alt_L, Focus::LowerPage, Command::Home},
        ShortcutCase{"F5", "F5", 0, Focus::MainPage, Command::Refresh},
        ShortcutCase{"CtrlRInATextField", "r", XK_Control_L, Focus::MainTextField,
                     Command::Refresh}),
    [](const auto& info) { return std::string(info.param.name); });

// The levels are those expected in both panes after the step, so each step also checks that the
// other pane kept its zoom.
struct ZoomStep {
  Focus focus;
  const char* key;
  double main;
  double lower;
};

// A plain TEST_F on the parameterized fixture: it runs once, without a case, so it must not call
// GetParam().
TEST_F(ShortcutTest, TheZoomKeysZoomThePaneThatHasTheFocus) {
  // The steps build on one another and their order matters. The main pane goes 1.0, 1.1, 1.25 and
  // stays there while the lower one goes 0.9, 0.8 and back to 1.0; only then is the main pane
  // reset. Resetting the lower pane while the main one is at 1.25 shows that 0 affects one pane
  // only.
  const ZoomStep steps[] = {
      {Focus::MainPage, "equal", 1.1, 1.0},   {Focus::MainPage, "KP_Add", 1.25, 1.0},
      {Focus::LowerPage, "minus", 1.25, 0.9}, {Focus::LowerPage, "KP_Subtract", 1.25, 0.8},
      {Focus::LowerPage, "0", 1.25, 1.0},     {Focus::MainPage, "0", 1.0, 1.0},
  };
  for (const ZoomStep& step : steps) {
    SCOPED_TRACE(step.key);
    FocusOn(step.focus);
    input_.Key(step.key, XK_Control_L);
    ASSERT_TRUE(WaitUntilInputHandled());
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(MainView()), step.main);
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(LowerView()), step.lower);
  }
  ExpectLowerPaneUntouched();
}

}  // namespace
}  // namespace testing_support
