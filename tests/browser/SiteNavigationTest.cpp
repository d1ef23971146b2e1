// The window stays on the service's site. Another site's page that the user
// asks for by a link opens in the user's own browser, one that a script or a
// frame asks for opens nowhere, and the pane stays on its page (the site's
// own flows through other sites, a form it submits and its server's
// redirects, are OffSiteFlowTest's); a new window opens only for a user's
// click; frames show what the page puts in them, but cannot save files; a
// page cannot take the screen.
#include "FormFixture.h"
#include "FramedPages.h"
#include "PageSignals.h"
#include "ProgramWindows.h"
#include "RuleDecisions.h"
#include "ScreenPlaces.h"
#include "StandInBrowser.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/panes/PopupWindow.h"
#include "platform/downloads/DownloadFolder.h"

#include <gdk/gdkx.h>

#include <optional>
#include <regex>

namespace testing_support {
namespace {

const std::string kPopupPath = "/obm/popup.htm";
// Set by a page once it has tried what it tries, in a task after it: the
// engine has asked the program about it by then, or refused it itself, and
// what the page tells the test comes after what it asked for.
constexpr const char* kTried = "document.body.dataset.tried";

enum class Action { ClickGo, Wait };

struct NavigationCase {
  const char* name;
  // The home page's body; FOREIGN stands for the other site's origin.
  const char* body;
  Action action;
  // The address the user's browser is given (FOREIGN as above); empty: none.
  const char* handedOver;
  // The other site's page that a frame of the pane asks for; empty: none.
  const char* foreignRequest;
  bool popupOpens;
  // The rule's decision that ends what the page tries ("What Where address:
  // Verdict", FOREIGN as above), for a case where nothing opens; nullptr:
  // the page marks that it has tried (kTried).
  const char* decided = nullptr;
};

class SiteNavigationTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    site_.Page(kPopupPath, "<title>Rates</title><p>Rates</p>");
    site_.Page("/obm/other.htm", "<p>Other page of the site</p>");
    site_.Handle("/obm/away", [this](const TestSite::Request&) {
      TestSite::Response response;
      response.status = 302;
      response.headers.emplace_back("Location", Foreign("/page"));
      return response;
    });
    foreign_.Page("/page", "<title>Look-alike</title><p>Sign in to the exchange</p>");
    foreign_.Page("/frame", "<p>Chart</p>");
    foreign_.Page("/takeover", "<script>top.location = '" + Foreign("/page") + "'</script>");
  }

  // The home page, drawn where a click is to go into it.
  void ShowHome(const std::string& body, bool toBeClicked = true) {
    site_.Page("/obm/", HomePage(Expand(body)));
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    if (toBeClicked) {
      ASSERT_TRUE(PageSignals::WaitFor(site_, kHomeDrawn, 1, 10s)) << "the home page was not drawn";
    }
  }

  std::string Foreign(const std::string& path) const { return foreign_.Url(path); }
  std::string Expand(const std::string& text) const {
    return std::regex_replace(text, std::regex("FOREIGN"), foreign_.Url(""));
  }

  void Click(WebKitWebView* view, const char* selector) {
    const auto place = ScreenCentreOfElement(view, selector);
    ASSERT_TRUE(place.has_value()) << selector;
    input_.Click(place->first, place->second);
  }

  void ExpectStillHome() {
    EXPECT_EQ(UriOf(MainView()), HomeUrl);
    EXPECT_EQ(Evaluate(MainView(), kStillHere, 5s), "yes") << "the pane left its page";
  }

  static std::vector<platform::PopupWindow*> Popups() {
    return WindowsOfKind<platform::PopupWindow>();
  }

  platform::PopupWindow* WaitForPopupPage() {
    platform::PopupWindow* found = nullptr;
    const bool came = WaitUntil(
        [&] {
          for (auto* popup : Popups()) {
            if (Evaluate(popup->View(), "location.href + ' ' + document.readyState", 1s) ==
                site_.Url(kPopupPath) + " complete") {
              found = popup;
            }
          }
          return found != nullptr;
        },
        10s);
    return came ? found : nullptr;
  }

  RuleDecisions decisions_;
  StandInBrowser browser_;
  TestSite site_;
  TestSite foreign_{0};
};

class NavigationCaseTest : public SiteNavigationTest,
                           public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(NavigationCaseTest, ThePaneStaysOnTheSite) {
  const NavigationCase& navigation = GetParam();
  ShowHome(navigation.body, navigation.action == Action::ClickGo);
  if (navigation.action == Action::ClickGo) {
    Click(MainView(), "#go");
  }
  const std::string handedOver = Expand(navigation.handedOver);
  if (!handedOver.empty()) {
    EXPECT_TRUE(browser_.WaitForAddress(handedOver, 10s))
        << "the user's browser was not given " << handedOver;
  } else if (navigation.popupOpens) {
    EXPECT_NE(WaitForPopupPage(), nullptr) << "no popup came up";
  } else if (navigation.decided != nullptr) {
    ASSERT_TRUE(decisions_.WaitFor({Expand(navigation.decided)}, 10s) &&
                WaitUntil([&] { return !webkit_web_view_is_loading(MainView()); }, 10s))
        << "the rule decided " << testing::PrintToString(decisions_.All());
  } else {
    ASSERT_TRUE(WaitUntil([&] { return Evaluate(MainView(), kTried, 1s) == "yes"; }, 10s))
        << "the page did not try";
  }
  if (*navigation.foreignRequest != '\0') {
    EXPECT_TRUE(foreign_.WaitForRequests(navigation.foreignRequest, 1, 10s))
        << "the frame did not show the other site";
  }
  for (const auto& request : foreign_.Requests()) {
    EXPECT_EQ(request.path, navigation.foreignRequest) << "a pane asked the other site for a page";
  }
  ASSERT_TRUE(browser_.WaitUntilHandedOver());
  if (handedOver.empty()) {
    EXPECT_TRUE(browser_.Addresses().empty())
        << "the user's browser was given " << browser_.Addresses().front();
  }
  if (!navigation.popupOpens) {
    EXPECT_TRUE(Popups().empty()) << "a window of ours opened";
  }
  ExpectStillHome();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NavigationCaseTest,
    ::testing::Values(
        NavigationCase{"LinkToTheOtherSite", "<a id='go' href='FOREIGN/page'>Elsewhere</a>",
                       Action::ClickGo, "FOREIGN/page", "", false},
        NavigationCase{"MailLink", "<a id='go' href='mailto:desk@example.org'>Mail</a>",
                       Action::ClickGo, "mailto:desk@example.org", "", false},
        NavigationCase{"PhoneLink", "<a id='go' href='tel:+15550100'>Call</a>", Action::ClickGo,
                       "tel:+15550100", "", false},
        NavigationCase{"LocalFileFromAScript",
                       "<script>setTimeout(() => { location = 'file:///etc/passwd'; "
                       "setTimeout(() => { document.body.dataset.tried = 'yes' }) }, 100)</script>",
                       Action::Wait, "", "", false},
        // Nothing to try: the frames show what their pages put in them.
        NavigationCase{"FrameOfTheOtherSite",
                       "<iframe src='FOREIGN/frame'></iframe><iframe src='about:blank'></iframe>"
                       "<iframe src='data:text/html,<p>made here'></iframe>"
                       "<script>onload = () => { document.body.dataset.tried = 'yes' }</script>",
                       Action::Wait, "", "/frame", false},
        NavigationCase{"FrameOfTheOtherSiteTakingTheWindow",
                       "<iframe src='FOREIGN/takeover'></iframe>", Action::Wait, "", "/takeover",
                       false, "TopToOtherSite Site FOREIGN/page: Refuse"},
        NavigationCase{"WindowFromATimer",
                       "<script>setTimeout(() => { window.open('/obm/popup.htm'); "
                       "setTimeout(() => { document.body.dataset.tried = 'yes' }) }, 100)</script>",
                       Action::Wait, "", "", false},
        NavigationCase{"BlankLinkClickedByAScript",
                       "<a id='go' href='FOREIGN/page' target='_blank'>Elsewhere</a><a id='own' "
                       "href='/obm/popup.htm' target='_blank'>Rates</a><script>setTimeout(() => "
                       "{ go.click(); own.click(); setTimeout(() => { document.body.dataset.tried "
                       "= 'yes' }) }, 100)</script>",
                       Action::Wait, "", "", false},
        NavigationCase{"BlankLinkOnTheSite",
                       "<a id='go' href='/obm/popup.htm' target='_blank'>Rates</a>",
                       Action::ClickGo, "", "", true},
        NavigationCase{"BlankLinkToTheOtherSite",
                       "<a id='go' href='FOREIGN/page' target='_blank'>Elsewhere</a>",
                       Action::ClickGo, "FOREIGN/page", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SiteNavigationTest, APopupOfTheSiteSteersItsOpener) {
  // A link's new window has no opener; a script's has.
  ShowHome("<button id='go' onclick=\"window.open('/obm/popup.htm')\">Rates</button>");
  Click(MainView(), "#go");
  platform::PopupWindow* popup = WaitForPopupPage();
  ASSERT_NE(popup, nullptr);
  Evaluate(popup->View(), "window.opener.location = '/obm/other.htm'; 0", 5s);
  EXPECT_TRUE(WaitForLoaded(MainView(), site_.Url("/obm/other.htm"), 10s));
}

TEST_F(SiteNavigationTest, APageCannotTakeTheScreen) {
  // The page tells what it was told: a promise settles once the engine has
  // entered the full screen, or refused to.
  ShowHome(
      "<button id='go' style='width:200px;height:80px' onclick=\"const told = (what) => { "
      "document.body.dataset.told = what }; try { document.documentElement.requestFullscreen()"
      ".then(() => told('entered'), (e) => told(e.name)) } catch (e) { told(e.name) }\">Full"
      "</button>");
  const XWindow window = gdk_x11_window_get_xid(Form1->get_window()->gobj());
  const auto before = windows_.Frame(window);
  Click(MainView(), "#go");
  std::optional<std::string> told;
  ASSERT_TRUE(WaitUntil(
      [&] {
        told = Evaluate(MainView(), "document.body.dataset.told", 1s);
        return told.has_value() && *told != "undefined";
      },
      10s))
      << "the page was told nothing";
  EXPECT_NE(told, "entered");
  const auto states = windows_.States(window);
  EXPECT_EQ(std::count(states.begin(), states.end(), "_NET_WM_STATE_FULLSCREEN"), 0);
  const auto after = windows_.Frame(window);
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.width, before.width);
  EXPECT_EQ(after.height, before.height);
}

TEST_F(SiteNavigationTest, AFrameOfTheOtherSiteCannotSaveAFile) {
  const auto file = [](const char* name) {
    TestSite::Response response;
    response.contentType = "application/octet-stream";
    response.body = "saved";
    response.headers.emplace_back("Content-Disposition",
                                  std::string("attachment; filename=") + name);
    return response;
  };
  foreign_.Handle("/theirs.bin", [&](const TestSite::Request&) { return file("theirs.bin"); });
  site_.Handle("/obm/ours.bin", [&](const TestSite::Request&) { return file("ours.bin"); });
  const auto folder = platform::DownloadFolder::OfUser().Path();
  std::filesystem::remove_all(folder);
  ShowHome("<iframe src='FOREIGN/theirs.bin'></iframe>");
  ASSERT_TRUE(foreign_.WaitForRequests("/theirs.bin", 1, 10s));
  // The site's top frame saves its file.
  Evaluate(MainView(), "location.href = '/obm/ours.bin'; 0", 5s);
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder / "ours.bin"); }, 10s));
  ASSERT_TRUE(decisions_.WaitFor({"Download Site " + Foreign("/theirs.bin") + ": Refuse"}, 10s))
      << testing::PrintToString(decisions_.All());
  EXPECT_FALSE(std::filesystem::exists(folder / "theirs.bin"));
  EXPECT_FALSE(std::filesystem::exists(folder / "theirs.bin.part"));
}

}  // namespace
}  // namespace testing_support
