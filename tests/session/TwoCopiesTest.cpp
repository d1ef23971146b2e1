// Two copies started at the same moment, each logged in to the site, then
// both closed: both worked, and the session store they shared opens cleanly
// afterwards with the login kept.
#include "ProgramFixture.h"

#include "TestSite.h"

#include <iostream>
#include <memory>
#include <set>

namespace testing_support {
namespace {

constexpr const char* kSignedIn = "Signed in as ";

// A site that signs every new visitor in under a login of their own
// (trader-1, trader-2, ...), then has the page load again to show it.
void ServeLoginSite(TestSite& site) {
  auto visitors = std::make_shared<int>(0);
  site.Handle(ExchangePages::kHome, [visitors](const TestSite::Request& request) {
    TestSite::Response response;
    response.headers.emplace_back("Cache-Control", "no-store");
    const auto at = request.cookie.find("login=");
    if (at != std::string::npos) {
      const std::string login =
          request.cookie.substr(at + 6, request.cookie.find(';', at) - at - 6);
      response.body = "<title>Exchange</title><p>" + std::string(kSignedIn) + login + "</p>";
      return response;
    }
    const std::string login = "trader-" + std::to_string(++*visitors);
    response.headers.emplace_back("Set-Cookie",
                                  "login=" + login + "; Max-Age=86400; Path=/; HttpOnly");
    response.body = "<title>Exchange</title><p>Signing in</p><script>location.reload()</script>";
    return response;
  });
  site.Page(ExchangePages::kNews, "<title>News</title><p>News</p>");
}

class TwoCopiesTest : public ProgramFixture {
 protected:
  // The login the copy's main pane shows, once it shows one.
  std::string LoginShownBy(int pid) {
    std::string login;
    const bool shown = WaitUntil(
        [&] {
          const auto documents = reader_.Documents(pid, kCaption);
          if (!documents || documents->empty()) {
            return false;
          }
          const auto at = documents->front().find(kSignedIn);
          if (at != std::string::npos) {
            login = documents->front().substr(at + std::string(kSignedIn).size());
            login = login.substr(0, login.find_first_of("\n "));
          }
          return !login.empty();
        },
        15s);
    return shown ? login : "";
  }
};

TEST_F(TwoCopiesTest, BothWorkAndTheSharedStoreOpensCleanlyWithTheLoginKept) {
  TestSite site;
  ServeLoginSite(site);
  std::set<std::string> logins;
  {
    const auto first = StartCopy();
    const auto second = StartCopy();
    const auto firstWindow = WaitForWindowOf(*first);
    const auto secondWindow = WaitForWindowOf(*second);
    ASSERT_TRUE(firstWindow && secondWindow) << first->StandardError() << second->StandardError();
    for (const int pid : {first->Pid(), second->Pid()}) {
      const std::string login = LoginShownBy(pid);
      std::cout << "the copy " << pid << " shows it is signed in as " << login << "\n";
      EXPECT_FALSE(login.empty()) << "a copy did not sign in";
      logins.insert(login);
    }
    // Each copy's network process writes its login into the shared store
    // before the copy's page loads again to show it.
    EXPECT_TRUE(WaitUntil(
        [&] {
          const auto stored = Cookies().ValueOf("login");
          return stored.has_value() && logins.count(*stored) == 1;
        },
        10s))
        << "neither login is in the cookie store";
    windows_.Close(*firstWindow);
    windows_.Close(*secondWindow);
    EXPECT_EQ(first->WaitForExit(10s), 0) << first->StandardError();
    EXPECT_EQ(second->WaitForExit(10s), 0) << second->StandardError();
  }

  const std::string integrity = Cookies().Integrity();
  std::cout << "the shared cookie store after both: " << integrity << "\n";
  EXPECT_EQ(integrity, "ok");

  site.ClearRequests();
  Start();
  const std::string kept = LoginShownBy(Pid());
  std::cout << "the next start is signed in as " << kept << "\n";
  EXPECT_EQ(logins.count(kept), 1u) << "the login of neither copy was kept";
  ASSERT_FALSE(site.Requests().empty());
  EXPECT_NE(site.Requests().front().cookie.find("login="), std::string::npos)
      << "the first request of the next start carried no login";
  windows_.Close(window_);
  EXPECT_EQ(Program().WaitForExit(10s), 0) << Program().StandardError();
}

}  // namespace
}  // namespace testing_support
