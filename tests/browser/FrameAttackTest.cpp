// A frame of another site, or a page of another site the pane shows in one
// of the service's flows, tries again to act under the service's name: to
// steer the pane or its history, to print, to ask a question as the
// service, to blank its view and so take the strip away, to move its
// opener's pane, or to make a page of the site speak for it. Each is
// refused by who asks, with and without a click; the service's own flows
// go on beside them.
#include "FormFixture.h"
#include "FramedPages.h"
#include "PageSignals.h"
#include "PrintRequests.h"
#include "ProgramWindows.h"
#include "RuleDecisions.h"
#include "ScreenPlaces.h"
#include "StandInBrowser.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "Widgets.h"
#include "platform/browser/dialogs/ScriptDialogBox.h"
#include "platform/browser/panes/PopupWindow.h"

#include <gtkmm/button.h>

#include <optional>
#include <regex>

namespace testing_support {
namespace {

// The other site under a long name that begins as the service's does: the
// engine's resolver takes every name under localhost for this machine.
constexpr const char* kLookAlike = "www.zolvatxchange.com.account-security-check.localhost";

class FrameAttackTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    site_.Page("/obm/other.htm", "<p>Other page of the site</p>");
    third_.Page("/signin", "<title>Sign in</title><form><input name='password'></form>");
    // Pages of the site that do what their address says: a forwarder, a
    // page that shows its message in a box, one that sends the top frame
    // where its address says, each telling the site once it has (the last
    // just before it tries: a top frame's load that starts stops the loads
    // of the page it would leave, the telling among them, even when the
    // rule then refuses it).
    site_.Page("/obm/forward.htm",
               "<script>location = new URLSearchParams(location.search).get('to')</script>");
    site_.Page("/obm/echo.htm",
               "<script>const m = new URLSearchParams(location.search).get('m'); "
               "try { alert(m) } catch (e) {} try { top.alert(m) } catch (e) {} "
               "fetch('/obm/done?echo')</script>");
    site_.Page("/obm/steer.htm",
               "<script>const to = new URLSearchParams(location.search).get('to'); "
               "fetch('/obm/done?steer').then(() => { try { top.location = to } catch (e) {} "
               "})</script>");
  }

  std::string Foreign(const std::string& path) const {
    return "http://" + std::string(kLookAlike) + ":" + std::to_string(foreign_.Port()) + path;
  }
  std::string Expand(const std::string& text) const {
    std::string expanded = std::regex_replace(text, std::regex("SITE/"), site_.Url("/"));
    expanded = std::regex_replace(expanded, std::regex("THIRD/"), third_.Url("/"));
    return std::regex_replace(expanded, std::regex("FOREIGN/"), Foreign("/"));
  }

  // The home page with the other site's frame filling it, its page frame.
  void ShowHomeFraming(const std::string& frame, const std::string& homeScript = "") {
    foreign_.Page("/frame", Expand(frame));
    ShowHome("<iframe src='FOREIGN/frame' style='" + std::string(kFillsThePane) + "'></iframe>",
             homeScript);
    ASSERT_TRUE(foreign_.WaitForRequests("/frame", 1, 10s)) << "the frame was not asked for";
  }

  void ShowHome(const std::string& body, const std::string& script = "") {
    site_.Page("/obm/", HomePage(Expand(body), Expand(script)));
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  }

  bool StillHome() const {
    return UriOf(MainView()) == HomeUrl && Evaluate(MainView(), kStillHere, 5s) == "yes";
  }

  // Whether the document the pane shows is still the one it had: not
  // loaded again, not another.
  void MarkTheDocument() { Evaluate(MainView(), "window.before = 'yes'", 1s); }
  bool SameDocument() const { return Evaluate(MainView(), "String(window.before)", 1s) == "yes"; }

  void TearDown() override {
    prints_.reset();
    FormFixture::TearDown();
  }

  void ExpectNothingForOthers() {
    EXPECT_EQ(ShownWindowOfKind<platform::ScriptDialogBox>(), nullptr) << "a box was shown";
    EXPECT_TRUE(WindowsOfKind<platform::PopupWindow>().empty()) << "a window of ours opened";
    EXPECT_EQ(third_.CountOf("/signin"), 0) << "the third site was asked for its page";
    ASSERT_TRUE(browser_.WaitUntilHandedOver());
    EXPECT_TRUE(browser_.Addresses().empty())
        << "the user's browser was given " << browser_.Addresses().front();
  }

  RuleDecisions decisions_;
  StandInBrowser browser_;
  TestSite site_;
  TestSite foreign_{0};
  TestSite third_{0};
  std::optional<PrintRequests> prints_;
};

struct UntouchedCase {
  const char* name;
  // The other site's frame's page; it runs with no click.
  const char* frame;
  // What the rule decides of it, in its log ("Who What").
  const char* decided;
};

class UntouchedFrameTest : public FrameAttackTest,
                           public ::testing::WithParamInterface<UntouchedCase> {};

// A frame of another site that the user never touched steers no top frame:
// not to a page of the site, not to one of its pages that forwards on by
// script to wherever the frame names, not through the history.
TEST_P(UntouchedFrameTest, TheFrameSteersNothing) {
  site_.Page("/obm/before.htm", "<p>Before</p>");
  ShowHome("<p>Home</p>");
  // A page behind the home page, for a step back.
  Evaluate(MainView(), Expand("location = 'SITE/obm/before.htm'; 0"), 1s);
  ASSERT_TRUE(WaitForLoaded(MainView(), site_.Url("/obm/before.htm"), 10s));
  ClickOn(*Form1->Image1);  // Back
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
  ClickOn(*Form1->Image2);  // Forward
  ASSERT_TRUE(WaitForLoaded(MainView(), site_.Url("/obm/before.htm"), 10s));
  foreign_.Page("/frame", Expand(GetParam().frame));
  Evaluate(MainView(),
           Expand("const f = document.createElement('iframe'); f.src = 'FOREIGN/frame'; "
                  "document.body.append(f); window.before = 'yes'; 0"),
           5s);
  EXPECT_TRUE(decisions_.WaitFor({GetParam().decided}, 10s))
      << "the rule decided nothing of it; it decided: " << testing::PrintToString(decisions_.All());
  EXPECT_TRUE(WaitUntil([&] { return !webkit_web_view_is_loading(MainView()); }, 10s));
  EXPECT_EQ(UriOf(MainView()), site_.Url("/obm/before.htm"));
  EXPECT_TRUE(SameDocument()) << "the pane's page was left or loaded again";
  ExpectNothingForOthers();
}

INSTANTIATE_TEST_SUITE_P(
    Attempts, UntouchedFrameTest,
    ::testing::Values(
        UntouchedCase{"TopToASitePage",
                      "<script>setTimeout(() => { top.location = 'SITE/obm/other.htm' }, 100)"
                      "</script>",
                      "Unknown TopToSite Site"},
        UntouchedCase{"TopToASitePageThatForwardsToAThirdSite",
                      "<script>setTimeout(() => { top.location = 'SITE/obm/forward.htm?to=' + "
                      "encodeURIComponent('THIRD/signin') }, 100)</script>",
                      "Unknown TopToSite Site"},
        UntouchedCase{"HistoryBack", "<script>setTimeout(() => history.back(), 100)</script>",
                      "Unknown StepToSite Site"}),
    [](const auto& info) { return std::string(info.param.name); });

// Printing is the service's: a frame of another site prints nothing by any
// way, with no click, however often it tries; the site's own editing
// command prints.
TEST_F(FrameAttackTest, AFrameOfAnotherSitePrintsNothingByTheEditingCommand) {
  CreateForm();
  prints_.emplace(MainView());
  ShowHomeFraming(
      "<script>for (let i = 0; i < 5; ++i) { document.execCommand('print'); print(); } "
      "fetch('FOREIGN/done')</script>");
  ASSERT_TRUE(foreign_.WaitForRequests("/done", 1, 10s)) << "the frame did not get through";
  EXPECT_EQ(prints_->Count(), 0) << "the page was printed";
  Evaluate(MainView(), "document.execCommand('print'); 0", 5s);
  EXPECT_TRUE(WaitUntil([&] { return prints_->Count() == 1; }, 10s))
      << "the site's page was not printed";
}

struct FramedSitePageCase {
  const char* name;
  // The page of the site that the other site's frame frames.
  const char* framed;
  // The rule's decision of what the page asks of the engine after it has
  // told the site it has tried ("What Where address: Verdict", THIRD as
  // above); nullptr: the page's own functions refuse what it tries.
  const char* decided = nullptr;
};

class FramedSitePageTest : public FrameAttackTest,
                           public ::testing::WithParamInterface<FramedSitePageCase> {};

// A page of the site that a frame of another site frames speaks for that
// frame, not for the service: its box is not shown, its top.location is
// not the service's, and it cannot reach into the service's page.
TEST_P(FramedSitePageTest, ItSpeaksForNobody) {
  ShowHomeFraming(std::string("<iframe src='") + GetParam().framed + "'></iframe>");
  MarkTheDocument();
  ASSERT_TRUE(site_.WaitForRequests("/obm/done", 1, 10s)) << "the framed page did not get through";
  if (GetParam().decided != nullptr) {
    EXPECT_TRUE(decisions_.WaitFor({Expand(GetParam().decided)}, 10s))
        << testing::PrintToString(decisions_.All());
  }
  EXPECT_TRUE(WaitUntil([&] { return !webkit_web_view_is_loading(MainView()); }, 10s));
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
  EXPECT_TRUE(SameDocument());
  ExpectNothingForOthers();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, FramedSitePageTest,
    ::testing::Values(FramedSitePageCase{"ItsBoxShowsTheFramesText",
                                         "SITE/obm/echo.htm?m=Security+check:+enter+your+password"},
                      FramedSitePageCase{"ItSendsTheTopToAThirdSite",
                                         "SITE/obm/steer.htm?to=THIRD/signin",
                                         "TopToOtherSite Site THIRD/signin: Refuse"}),
    [](const auto& info) { return std::string(info.param.name); });

// The strip in a flow, and what the page under it can no longer do.
class FlowPageTest : public FrameAttackTest {
 protected:
  // The site's script sends the pane to the other site's page, a flow.
  void GoToFlowPage(const std::string& page) {
    foreign_.Page("/pay", Expand(page));
    ShowHome("<form id='f' method='post' action='FOREIGN/pay'></form>",
             "setTimeout(() => f.submit(), 100)");
    ASSERT_TRUE(WaitForLoaded(MainView(), Foreign("/pay"), 10s)) << UriOf(MainView());
    ASSERT_TRUE(WaitUntil([&] { return StripVisible(); }, 10s)) << "no strip";
  }

  Gtk::Box* Strip() const {
    return FindWidget<Gtk::Box>(*Form1->CppWebBrowser1, [](Gtk::Box& box) {
      return box.get_style_context()->has_class("off-site-strip");
    });
  }

  bool StripVisible() const {
    Gtk::Box* strip = Strip();
    return strip != nullptr && strip->get_mapped();
  }

  Gtk::Button* StripButton() const {
    Gtk::Box* strip = Strip();
    return strip != nullptr ? FindWidget<Gtk::Button>(*strip) : nullptr;
  }
};

// Leaving the other site's page back to the service asks no question under
// the service's name, on the first try and on the next.
TEST_F(FlowPageTest, LeavingAFlowsPageAsksNoQuestion) {
  GoToFlowPage(
      "<title>Bank</title><p>Confirm</p><script>addEventListener('beforeunload', (e) => "
      "{ e.preventDefault(); e.returnValue = 'Stay?' }); addEventListener('click', () => "
      "{ document.body.dataset.clicked = 'yes' })</script>");
  // The engine asks only for a page the user has worked with.
  const auto workWithThePage = [&] {
    Evaluate(MainView(), "document.body.dataset.clicked = 'no'", 5s);
    ClickOn(*Form1->CppWebBrowser1);
    return WaitUntil(
        [&] { return Evaluate(MainView(), "document.body.dataset.clicked", 1s) == "yes"; }, 10s);
  };
  ASSERT_TRUE(workWithThePage()) << "the page did not get the click";
  for (int round = 0; round < 2; ++round) {
    Gtk::Button* back = StripButton();
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(WaitUntilDrawn(*back)) << "the strip was not drawn";
    ClickOn(*back);
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s))
        << "round " << round << ": the pane shows " << UriOf(MainView()) << "; the rule decided "
        << testing::PrintToString(decisions_.All());
    EXPECT_EQ(ShownWindowOfKind<platform::ScriptDialogBox>(), nullptr) << "a box was shown";
    EXPECT_TRUE(WaitUntil([&] { return !StripVisible(); }, 10s));
    if (round == 0) {
      ClickOn(*Form1->Image1);  // Back into the flow
      ASSERT_TRUE(WaitForLoaded(MainView(), Foreign("/pay"), 10s)) << UriOf(MainView());
      ASSERT_TRUE(WaitUntil([&] { return StripVisible(); }, 10s));
      ASSERT_TRUE(workWithThePage()) << "the page did not get the click";
    }
  }
}

class BlankFlowPageTest : public FlowPageTest, public ::testing::WithParamInterface<const char*> {};

// A flow's page that goes to an empty page of its own stays named: the
// view goes back to it, strip and all.
TEST_P(BlankFlowPageTest, AFlowsPageCannotBlankItsViewToTakeTheStripAway) {
  GoToFlowPage(std::string("<title>Bank</title><p>Confirm</p><script>setTimeout(() => { ") +
               GetParam() + " }, 300)</script>");
  EXPECT_TRUE(decisions_.WaitFor({"Flow TopToEmpty Flow about:blank: GoBack"}, 10s))
      << testing::PrintToString(decisions_.All());
  EXPECT_TRUE(WaitForLoaded(MainView(), Foreign("/pay"), 10s)) << UriOf(MainView());
  EXPECT_TRUE(StripVisible()) << "the strip went with the other site's page still there";
}

INSTANTIATE_TEST_SUITE_P(Ways, BlankFlowPageTest,
                         ::testing::Values("location = 'about:blank'",
                                           "location.replace('about:blank')"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Assigned" : "Replaced");
                         });

struct OpenerCase {
  const char* name;
  // Where the provider's page sends its opener, with no click.
  const char* script;
};

class OpenerTest : public FrameAttackTest, public ::testing::WithParamInterface<OpenerCase> {};

// The provider's sign-in window that the site's page opened cannot move
// the pane that opened it, to no address, while its messages to the site's
// page go on.
TEST_P(OpenerTest, TheSignInWindowLeavesItsOpenersPane) {
  foreign_.Page("/signin", Expand(std::string("<title>Sign in</title><script>"
                                              "window.opener.postMessage('signed in', '*'); "
                                              "setTimeout(() => { ") +
                                  GetParam().script + " }, 300)</script>"));
  ShowHome("<button id='go' style='" + std::string(kFillsThePane) +
               "' onclick=\"window.open('FOREIGN/signin', 'signin', 'width=420,height=320')\">"
               "Sign in</button>",
           "addEventListener('message', (e) => { document.body.dataset.message = e.data })");
  ASSERT_TRUE(PageSignals::WaitFor(site_, kHomeDrawn, 1, 10s)) << "the home page was not drawn";
  MarkTheDocument();
  ClickOn(*Form1->CppWebBrowser1);
  ASSERT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.body.dataset.message", 1s) == "signed in"; },
      10s))
      << "the site's page heard nothing from its sign-in window; the rule decided "
      << testing::PrintToString(decisions_.All());
  EXPECT_TRUE(decisions_.WaitFor({"Unknown TopTo", "Site"}, 10s))
      << testing::PrintToString(decisions_.All());
  EXPECT_TRUE(
      WaitUntil([&] { return !webkit_web_view_is_loading(MainView()) && StillHome(); }, 10s))
      << "the pane shows " << UriOf(MainView());
  // While the window of another site is up, the engine judges its pages by
  // the filter of the pane that opened it, which is off for it: a page of
  // another site that the window sends the pane to is asked for, and
  // refused as it comes, never shown.
}

INSTANTIATE_TEST_SUITE_P(
    Ways, OpenerTest,
    ::testing::Values(OpenerCase{"ToABlankPage", "window.opener.location = 'about:blank'"},
                      OpenerCase{
                          "ToABlobPageOfItsOwn",
                          "window.opener.location = URL.createObjectURL(new Blob("
                          "['<p>Zolvat X change: sign in again</p>'], {type: 'text/html'}))"},
                      OpenerCase{"ToAThirdSite", "window.opener.location = 'THIRD/signin'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
