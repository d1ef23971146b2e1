// One browser session for both panes, kept on disk: a login survives a
// restart, counts in the lower pane, and two copies at once corrupt nothing.
#include "FormFixture.h"
#include "Processes.h"
#include "ProgramFixture.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/site/ProgramAsks.h"

#include <algorithm>

namespace testing_support {
namespace {

// The site sets this exact text as the cookie and the checks search for it in requests, so what is
// granted and what is looked for cannot drift apart.
constexpr const char* kLogin = "login=trader-7";

// A site that logs the visitor in on the first visit of its home page.
void ServeLoginSite(TestSite& site) {
  site.Handle("/obm/", [](const TestSite::Request& request) {
    TestSite::Response response;
    response.body = "<title>Exchange</title>";
    // Makes each load of the page reach the site; a copy answered from its disk cache would send
    // no request, and the waits that count requests would time out.
    response.headers.emplace_back("Cache-Control", "no-store");
    if (request.cookie.find(kLogin) == std::string::npos) {
      // Max-Age (86400 seconds, one day) makes the cookie a persistent one; without it the engine
      // would drop the login when the program ends.
      response.headers.emplace_back("Set-Cookie",
                                    std::string(kLogin) + "; Max-Age=86400; Path=/; HttpOnly");
    }
    return response;
  });
  // This page sets no cookie, so a login in its requests can only come from the home page's
  // answer.
  site.Page("/obm/1.htm", "<title>Lower</title>");
}

// One match among all recorded requests is enough, so a caller interested in a later run has to
// clear the earlier requests first.
bool CarriesLogin(const TestSite& site, const std::string& path) {
  for (const auto& request : site.Requests()) {
    if (request.path == path && request.cookie.find(kLogin) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class SessionTest : public FormFixture {};

TEST_F(SessionTest, TheLowerPaneSeesTheLoginOfTheMainPane) {
  TestSite site;
  ServeLoginSite(site);
  ShowForm();
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  // The pane's first request may have left before the home page's answer set the cookie. The
  // reload, request 2, is sent after that answer.
  platform::program_asks::Reload(LowerView());
  ASSERT_TRUE(site.WaitForRequests("/obm/1.htm", 2, 10s));
  EXPECT_TRUE(CarriesLogin(site, "/obm/1.htm"));
}

class SessionProcessTest : public ProgramFixture {
 protected:
  // Runs one copy until both pages are requested, then closes it.
  void RunOnce(TestSite& site, int visit) {
    // A failed ASSERT leaves only this method; the calling test goes on. `visit` counts requests
    // since the last clearing, not runs.
    const auto program = StartCopy();
    const auto window = WaitForWindowOf(*program);
    ASSERT_TRUE(window.has_value()) << program->StandardError();
    ASSERT_TRUE(site.WaitForRequests("/obm/", visit, 10s));
    ASSERT_TRUE(site.WaitForRequests("/obm/1.htm", visit, 10s));
    // Written by the engine's network process.
    ASSERT_TRUE(WaitUntil([&] { return Cookies().ValueOf("login").has_value(); }, 10s))
        << "the login is not in the cookie store";
    windows_.Close(*window);
    EXPECT_EQ(program->WaitForExit(10s), 0) << program->StandardError();
  }
};

TEST_F(SessionProcessTest, ALoginSurvivesARestartInBothPanes) {
  TestSite site;
  ServeLoginSite(site);
  RunOnce(site, 1);
  // Otherwise the first run's requests would satisfy both the second run's waits and the login
  // checks.
  site.ClearRequests();
  RunOnce(site, 1);
  EXPECT_TRUE(CarriesLogin(site, "/obm/"));
  EXPECT_TRUE(CarriesLogin(site, "/obm/1.htm"));
}

TEST_F(SessionProcessTest, TwoCopiesAtOnceBothWorkAndTheStoreStaysSound) {
  TestSite site;
  ServeLoginSite(site);
  {
    const auto first = StartCopy();
    // Started before the first copy's window is awaited, so that the two start-ups overlap.
    const auto second = StartCopy();
    const auto firstWindow = WaitForWindowOf(*first);
    const auto secondWindow = WaitForWindowOf(*second);
    ASSERT_TRUE(firstWindow && secondWindow) << first->StandardError() << second->StandardError();
    // The count spans both copies: one request from each makes 2.
    EXPECT_TRUE(site.WaitForRequests("/obm/", 2, 10s));
    EXPECT_TRUE(site.WaitForRequests("/obm/1.htm", 2, 10s));
    EXPECT_TRUE(WaitUntil([&] { return Cookies().ValueOf("login").has_value(); }, 10s))
        << "the login is not in the cookie store";
    windows_.Close(*firstWindow);
    windows_.Close(*secondWindow);
    EXPECT_EQ(first->WaitForExit(10s), 0) << first->StandardError();
    EXPECT_EQ(second->WaitForExit(10s), 0) << second->StandardError();
  }
  site.ClearRequests();
  RunOnce(site, 1);
  EXPECT_TRUE(CarriesLogin(site, "/obm/"));
}

TEST_F(SessionProcessTest, EachPaneRunsInASandboxedWebProcessOfItsOwn) {
  TestSite site;
  ServeLoginSite(site);
  const auto program = StartCopy();
  ASSERT_TRUE(WaitForWindowOf(*program).has_value());
  ASSERT_TRUE(site.WaitForRequests("/obm/1.htm", 1, 10s));
  std::vector<ProcessEntry> webProcesses;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto below = DescendantsOf(program->Pid());
        // The condition runs repeatedly, and entries kept from an earlier try would be counted
        // twice.
        webProcesses.clear();
        std::copy_if(below.begin(), below.end(), std::back_inserter(webProcesses),
                     [](const ProcessEntry& p) { return p.name.starts_with("WebKitWebProc"); });
        // Compared by prefix above because Linux cuts process names to 15 characters.
        return webProcesses.size() >= 2;
      },
      10s));
  const auto below = DescendantsOf(program->Pid());
  int confined = 0;
  for (const auto& web : webProcesses) {
    // The process that runs pages is started inside bubblewrap.
    confined += std::any_of(below.begin(), below.end(), [&](const ProcessEntry& p) {
      return p.pid == web.parent && p.name == "bwrap";
    });
  }
  // Each web process whose direct parent is bwrap adds 1, so one pane outside the sandbox would
  // give 1.
  EXPECT_EQ(confined, 2);
}

}  // namespace
}  // namespace testing_support
