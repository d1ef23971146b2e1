// When a pane's page cannot be loaded, the pane shows a page of ours that
// says what went wrong, with the host and the engine's reason, and its
// button loads the page the pane was asked for; in either pane.
#include "FormFixture.h"
#include "ScreenPlaces.h"
#include "TestNetworkMonitor.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/view/FailedLoadPage.h"

#include <optional>

namespace testing_support {
namespace {

enum class Pane { Main, Lower };

// The tests work on the form's own web views: scripts read what a pane shows, and real mouse
// clicks press the page's button.
class FailedLoadTest : public FormFixture {
 protected:
  // The desktop says there is no network: the panes do not try again by
  // themselves, and the button is what loads the page.
  void SetUp() override {
    // The monitor is put in place and set to no network before the form is set up, so the panes
    // never see an available network.
    ASSERT_TRUE(test_network_monitor::Install());
    test_network_monitor::SetNetworkAvailable(false);
    FormFixture::SetUp();
  }
  void TearDown() override {
    FormFixture::TearDown();
    // The network is reported available again only once the form is torn down, which leaves the
    // monitor's state as later tests in the same process would expect it.
    test_network_monitor::SetNetworkAvailable(true);
  }

  WebKitWebView* ViewOf(Pane pane) const { return pane == Pane::Main ? MainView() : LowerView(); }

  bool ShowsOurPage(Pane pane) const {
    // When the script gives no answer within the second, the comparison with "true" fails, so a
    // pane that is still busy counts as not showing the page and the callers' waits try again.
    return Evaluate(ViewOf(pane), "document.getElementById('failed') !== null", 1s) == "true";
  }

  std::string ShownText(Pane pane) const {
    return Evaluate(ViewOf(pane), "document.body.innerText", 2s).value_or("");
  }

  void ClickLoadAgain(Pane pane) {
    // The click goes to the button's place on the screen, so the button must be visible and not
    // covered for the page to load.
    const auto button = ScreenCentreOfElement(ViewOf(pane), "#load-again");
    ASSERT_TRUE(button.has_value()) << "no button to load the page again";
    input_.Click(button->first, button->second);
  }
};

TEST_F(FailedLoadTest, WithTheServiceDownAtStartBothPanesSaySoAndLoadAgainOnceItIsBack) {
  ShowForm();  // Nothing listens on the service's port yet.
  for (const Pane pane : {Pane::Main, Pane::Lower}) {
    SCOPED_TRACE(pane == Pane::Main ? "main pane" : "lower pane");
    ASSERT_TRUE(WaitUntil([&] { return ShowsOurPage(pane); }, 10s)) << ShownText(pane);
    const std::string text = ShownText(pane);
    EXPECT_NE(text.find("could not be loaded from 127.0.0.1"), std::string::npos) << text;
    EXPECT_NE(text.find("Connection refused"), std::string::npos) << "no reason given: " << text;
  }
  // Although the page on show is ours, each view's address stays the one that was asked for.
  EXPECT_EQ(UriOf(MainView()), HomeUrl);
  EXPECT_EQ(UriOf(LowerView()), LowerPaneUrl);

  // The service comes up only here, so the loads that failed above are not in its request counts.
  TestSite site;
  site.Page("/obm/", "<p id='page'>Exchange</p>");
  site.Page("/obm/1.htm", "<p id='page'>Lower</p>");
  // Each pane has its own button and its own expected text, so a button that loaded the other
  // pane's page would be noticed.
  const std::pair<Pane, const char*> panes[] = {{Pane::Lower, "Lower"}, {Pane::Main, "Exchange"}};
  for (const auto& [pane, shown] : panes) {
    SCOPED_TRACE(shown);
    ClickLoadAgain(pane);
    EXPECT_TRUE(WaitUntil(
        [&] {
          return Evaluate(ViewOf(pane), "document.getElementById('page').textContent", 1s) == shown;
        },
        10s))
        << ShownText(pane);
  }
  EXPECT_EQ(UriOf(MainView()), HomeUrl);
  EXPECT_EQ(UriOf(LowerView()), LowerPaneUrl);
  // Exactly one request for each page means that the click alone loaded it: a retry by the pane
  // itself or a double load would make it two.
  EXPECT_EQ(site.CountOf("/obm/"), 1);
  EXPECT_EQ(site.CountOf("/obm/1.htm"), 1);
}

struct BreakCase {
  const char* name;
  TestSite::Fault fault;
  // A part of the engine's own wording, looked for anywhere in the pane's text.
  const char* reason;
};

class BrokenServiceTest : public FailedLoadTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(BrokenServiceTest, ThePaneSaysWhatWentWrong) {
  const BreakCase& broken = GetParam();
  TestSite site;
  site.Page("/obm/", "<p id='page'>Exchange</p>");
  site.Page("/obm/1.htm", "<p id='page'>Lower</p>");
  // Set before the form is shown, so that the very first load runs into it.
  site.SetFault(broken.fault);
  ShowForm();
  ASSERT_TRUE(WaitUntil([&] { return ShowsOurPage(Pane::Main); }, 10s)) << ShownText(Pane::Main);
  const std::string text = ShownText(Pane::Main);
  EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
  EXPECT_NE(text.find(broken.reason), std::string::npos) << text;
  // Cleared before the click, so that the same address now loads properly.
  site.SetFault(TestSite::Fault::None);
  ClickLoadAgain(Pane::Main);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return Evaluate(MainView(), "document.getElementById('page').textContent", 1s) ==
               "Exchange";
      },
      10s))
      << ShownText(Pane::Main);
}

INSTANTIATE_TEST_SUITE_P(Breaks, BrokenServiceTest,
                         ::testing::Values(BreakCase{"ResetMidPage", TestSite::Fault::ResetMidPage,
                                                     "Connection reset"},
                                           BreakCase{"NotHttp", TestSite::Fault::MalformedStatus,
                                                     "Could not parse HTTP"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values are escaped for HTML and filled in a single pass. The reason contains {{host}} itself,
// and it stays as written instead of being replaced by the host. A name without a value,
// {{other}}, is left in place too. Quotes are escaped because a value may stand inside an
// attribute, as the reason does in the title.
TEST(FailedLoadPageFillTest, WhatComesFromTheNetworkIsShownAsText) {
  const std::map<std::string, std::string> values = {{"host", "<b>evil</b>"},
                                                     {"reason", "\"quoted\" & 'single' {{host}}"}};
  EXPECT_EQ(platform::FailedLoadPage::Fill("<p>{{host}}</p><p title=\"{{reason}}\">{{other}}</p>",
                                           values),
            "<p>&lt;b&gt;evil&lt;/b&gt;</p><p title=\"&quot;quoted&quot; &amp; &apos;single&apos; "
            "{{host}}\">{{other}}</p>");
}

}  // namespace
}  // namespace testing_support
