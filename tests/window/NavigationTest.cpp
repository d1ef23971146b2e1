// The four pictures steer the main pane through its own history; the lower
// pane keeps the page it opened with.
#include "FormFixture.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/site/ProgramAsks.h"

namespace testing_support {
namespace {

// Clicks the four pictures of a real window and judges each result by the address a view reports
// and by how often the test site was asked for a page. The site is set up first, then the window
// is opened and both start pages awaited, so every later request count builds on one request for
// each start page. The tests that click a picture end by checking that the lower pane stayed out
// of it.
const std::string kHomePath = "/obm/";
const std::string kLowerPath = "/obm/1.htm";
const std::string kOtherPath = "/obm/rates.htm";

class NavigationTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    // Served before any window exists, since creating the form already requests both start pages.
    site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site");
  }

  // Opens the window and waits for both start pages.
  void StartAndLoad() {
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  // Follows the link in the home page, as the user would.
  void FollowLinkToRates() {
    Evaluate(MainView(), "document.getElementById('next').click()", 5s);
    ASSERT_TRUE(WaitForLoaded(MainView(), site_.Url(kOtherPath), 10s));
  }

  // The address alone would miss a reload of the same page; the count, still at the one opening
  // request, would not.
  void ExpectLowerPaneUntouched() {
    EXPECT_EQ(UriOf(LowerView()), LowerPaneUrl);
    EXPECT_EQ(site_.CountOf(kLowerPath), 1);
  }

  TestSite site_;
};

TEST_F(NavigationTest, BothStartPagesAreRequestedBeforeTheWindowIsFirstShown) {
  CreateForm();
  EXPECT_EQ(UriOf(MainView()), HomeUrl);
  EXPECT_EQ(UriOf(LowerView()), LowerPaneUrl);
  EXPECT_TRUE(site_.WaitForRequests(kHomePath, 1, 10s));
  EXPECT_TRUE(site_.WaitForRequests(kLowerPath, 1, 10s));
  // Checked after both requests have arrived, which proves they did not wait for the window to be
  // mapped.
  EXPECT_FALSE(Form1->get_mapped()) << "the pages load while the window is still hidden";
  ShowForm();
  EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  EXPECT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
}

TEST_F(NavigationTest, BackAndForwardMoveThroughTheMainPaneHistory) {
  StartAndLoad();
  ClickOn(*Form1->Image1);  // Nothing to go back to yet: nothing happens.
  // Without this wait the checks below could pass before the click had been handled at all.
  ASSERT_TRUE(WaitUntilInputHandled());
  EXPECT_FALSE(webkit_web_view_is_loading(MainView())) << "a load started";
  EXPECT_EQ(UriOf(MainView()), HomeUrl);
  EXPECT_EQ(site_.CountOf(kHomePath), 1);

  FollowLinkToRates();
  // Image1 was clicked a moment ago; a second press too soon could join it as a double-click,
  // which reports one click, not two.
  PausePastMultiClick();
  ClickOn(*Form1->Image1);
  EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  PausePastMultiClick();
  ClickOn(*Form1->Image2);
  EXPECT_TRUE(WaitForLoaded(MainView(), site_.Url(kOtherPath), 10s));
  PausePastMultiClick();
  ClickOn(*Form1->Image2);  // Nothing further forward.
  ASSERT_TRUE(WaitUntilInputHandled());
  EXPECT_FALSE(webkit_web_view_is_loading(MainView())) << "a load started";
  EXPECT_EQ(UriOf(MainView()), site_.Url(kOtherPath));
  ExpectLowerPaneUntouched();
}

TEST_F(NavigationTest, HomeIsAlwaysAFreshNavigation) {
  StartAndLoad();
  ClickOn(*Form1->Image3);  // Home while home is shown asks for it again.
  // The address is the same before and after, so only the count, 1 from opening and now 2, shows a
  // new load.
  EXPECT_TRUE(site_.WaitForRequests(kHomePath, 2, 10s));
  EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  PausePastMultiClick();

  FollowLinkToRates();
  ClickOn(*Form1->Image3);
  EXPECT_TRUE(site_.WaitForRequests(kHomePath, 3, 10s));
  EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  // A new entry, not a jump back: the rates page is now behind it.
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(MainView());
  WebKitBackForwardListItem* previous = webkit_back_forward_list_get_back_item(history);
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(webkit_back_forward_list_item_get_uri(previous), site_.Url(kOtherPath));
  // Had Home stepped back instead, the rates page would lie ahead and this would be true.
  EXPECT_FALSE(webkit_web_view_can_go_forward(MainView()));
  ExpectLowerPaneUntouched();
}

TEST_F(NavigationTest, RefreshReloadsTheCurrentPageOfTheMainPane) {
  StartAndLoad();
  FollowLinkToRates();
  ClickOn(*Form1->Image4);
  // The link made the first request for this page, the refresh makes the second.
  EXPECT_TRUE(site_.WaitForRequests(kOtherPath, 2, 10s));
  EXPECT_TRUE(WaitForLoaded(MainView(), site_.Url(kOtherPath), 10s));
  EXPECT_EQ(site_.CountOf(kHomePath), 1);
  ExpectLowerPaneUntouched();
}

TEST_F(NavigationTest, AClickWhileAPageLoadsIsPassedOnAtOnce) {
  const std::string slowPath = "/obm/slow.htm";
  site_.Page(slowPath, "<title>Slow</title>");
  site_.Hold(slowPath);
  StartAndLoad();
  platform::program_asks::Load(MainView(), site_.Url(slowPath));
  // The click must come while the load is under way, so wait until the held request has reached
  // the site.
  ASSERT_TRUE(site_.WaitForRequests(slowPath, 1, 10s));
  ClickOn(*Form1->Image3);
  EXPECT_TRUE(site_.WaitForRequests(kHomePath, 2, 5s)) << "Home waited for the slow page";
  EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  // Released only after Home has loaded; any earlier, the slow page could finish and the test
  // would prove nothing.
  site_.Release(slowPath);
  ExpectLowerPaneUntouched();
}

}  // namespace
}  // namespace testing_support
