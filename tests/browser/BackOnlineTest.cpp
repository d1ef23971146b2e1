// A pane that shows our failed-load page loads its page again by itself:
// the moment the network comes back, and after a pause that grows while the
// network is up but the service does not answer; never past a certificate
// the session refused.
#include "DebugLog.h"
#include "FormFixture.h"
#include "TestNetworkMonitor.h"
#include "TestSite.h"
#include "UnsignedSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/site/ProgramAsks.h"
#include "platform/browser/view/LoadAgain.h"
#include "platform/browser/view/ViewPolicy.h"

#include <vector>

namespace testing_support {
namespace {

namespace monitor = test_network_monitor;
using platform::LoadAgain;

class BackOnlineTest : public FormFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(monitor::Install()) << "GIO's network monitor was made before the test's";
    FormFixture::SetUp();
  }
  void TearDown() override {
    FormFixture::TearDown();
    monitor::SetNetworkAvailable(true);
  }

  static bool ShowsOurPage(WebKitWebView* view) {
    return Evaluate(view, "document.getElementById('failed') !== null", 1s) == "true";
  }
  static bool Shows(WebKitWebView* view, const std::string& text) {
    return Evaluate(view, "document.getElementById('page').textContent", 1s) == text;
  }
  [[nodiscard]] bool BothPanesShowOurPage() const {
    return WaitUntil([&] { return ShowsOurPage(MainView()) && ShowsOurPage(LowerView()); }, 10s);
  }
  static void ServeBothPages(TestSite& site) {
    site.Page("/obm/", "<p id='page'>Exchange</p>");
    site.Page("/obm/1.htm", "<p id='page'>Lower</p>");
  }
  [[nodiscard]] bool BothPanesShowTheirPages(std::chrono::milliseconds timeout) const {
    return WaitUntil([&] { return Shows(MainView(), "Exchange") && Shows(LowerView(), "Lower"); },
                     timeout);
  }

  DebugLog log_{LoadAgain::kLogDomain};
};

TEST_F(BackOnlineTest, WhenTheServiceComesBackBothPanesLoadTheirPagesWithNoClick) {
  ShowForm();  // Nothing listens on the service's port yet.
  ASSERT_TRUE(BothPanesShowOurPage());
  TestSite site;
  ServeBothPages(site);
  EXPECT_TRUE(BothPanesShowTheirPages(LoadAgain::kFirstPause + 10s));
  EXPECT_EQ(UriOf(MainView()), HomeUrl);
  EXPECT_EQ(UriOf(LowerView()), LowerPaneUrl);
}

TEST_F(BackOnlineTest, WithoutANetworkNothingTriesAndItsReturnLoadsBothPanesAtOnce) {
  monitor::SetNetworkAvailable(false);
  ShowForm();
  ASSERT_TRUE(BothPanesShowOurPage());
  TestSite site;
  ServeBothPages(site);
  // At the end of the first pause, with no network, no pane asks.
  ASSERT_TRUE(log_.WaitFor({"waits for the network"}, LoadAgain::kFirstPause + 10s, 2))
      << "the panes did not come to their first try";
  EXPECT_EQ(site.Requests().size(), 0u);
  EXPECT_TRUE(ShowsOurPage(MainView()));

  monitor::SetNetworkAvailable(true);
  EXPECT_TRUE(BothPanesShowTheirPages(LoadAgain::kFirstPause - 1s));
}

TEST_F(BackOnlineTest, WhileTheServiceFailsThePauseBetweenTriesGrows) {
  TestSite site;
  ServeBothPages(site);
  site.SetFault(TestSite::Fault::ResetMidPage);
  ShowForm();
  const auto firstPause =
      std::chrono::duration_cast<std::chrono::milliseconds>(LoadAgain::kFirstPause);
  // The first load, then two tries of the main pane.
  ASSERT_TRUE(site.WaitForRequests("/obm/", 3, firstPause * 3 + 15s));
  std::vector<TestSite::Clock::time_point> times;
  for (const auto& request : site.Requests()) {
    if (request.path == "/obm/") {
      times.push_back(request.at);
    }
  }
  const auto firstGap = times[1] - times[0];
  const auto secondGap = times[2] - times[1];
  EXPECT_GE(firstGap, firstPause);
  EXPECT_GE(secondGap, firstPause * 2);
  EXPECT_GT(secondGap, firstGap);
  EXPECT_TRUE(ShowsOurPage(MainView()));
}

// Opens no windows: the test's view asks for none.
class NoPopups : public platform::PopupOpener {
 public:
  WebKitWebView* Open(WebKitWebView*, bool) override { return nullptr; }
};

// A view of the session whose site is the one with the unsigned certificate
// (the panes keep to the service's, here plain http).
TEST_F(BackOnlineTest, ACertificateTheSessionRefusedIsNeverTriedAgain) {
  UnsignedSite secureSite;
  const platform::Site site(secureSite.SecretPageUrl().substr(
      0, secureSite.SecretPageUrl().find('/', std::string("https://").size())));
  const platform::ViewServices shared = session_->Services();
  const platform::ViewServices services{.context = shared.context,
                                        .site = site,
                                        .topFrameFilter = nullptr,
                                        .notifications = shared.notifications,
                                        .stoppedPageHtml = shared.stoppedPageHtml,
                                        .failedPageHtml = shared.failedPageHtml,
                                        .settings = shared.settings,
                                        .captureDecisions = shared.captureDecisions,
                                        .stored = shared.stored};
  Gtk::Window window;
  WebKitWebView* view = ShowViewOfSession(window);
  NoPopups popups;
  const platform::ViewPolicy policy(view, services, popups);
  platform::program_asks::Load(view, secureSite.SecretPageUrl());
  ASSERT_TRUE(WaitUntil(
      [&] { return Evaluate(view, "document.body.dataset.failure", 1s) == "certificate"; }, 10s))
      << Evaluate(view, "document.body.innerText", 1s).value_or("");
  // Our page in the failed page's place tells that the failure was dealt
  // with; an arming would have come with it.
  EXPECT_EQ(log_.Count({secureSite.SecretPageUrl() + ": tries again"}), 0)
      << "armed to load past a refused certificate";
  EXPECT_EQ(Evaluate(view, "document.body.dataset.failure", 5s), "certificate");
}

}  // namespace
}  // namespace testing_support
