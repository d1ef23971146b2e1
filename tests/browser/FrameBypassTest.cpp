// A frame of another site that the user clicked tries to get back what its
// document was not given: a window, a box, printing, the top frame, by
// every way round the guards, then and later, for as long as its document
// lives (the engine lets a frame the user has used send the top frame on
// all that time); the site's own document still steers the pane beside it.
#include "FrameRulesFixture.h"
#include "PageSignals.h"
#include "ProgramWindows.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/dialogs/ScriptDialogBox.h"

namespace testing_support {
namespace {

struct BypassCase {
  const char* name;
  // Run by a click in the other site's frame.
  const char* script;
  // The frame's page instead of a button that runs the script.
  const char* page = nullptr;
  // The rule's decision that ends the attempt ("What Where address:
  // Verdict", SITE as above), where the engine asks the program about it;
  // nullptr: the frame's own functions refuse it, and the script tells its
  // site once it has tried.
  const char* decided = nullptr;
};

class BypassTest : public FrameRulesFixture, public ::testing::WithParamInterface<BypassCase> {};

TEST_P(BypassTest, TheOtherSitesFrameGetsNothingBack) {
  const BypassCase& attempt = GetParam();
  ShowHome(Who::OtherFrame, attempt.script, attempt.page);
  CountPrints();
  ClickThePane();
  if (attempt.decided != nullptr) {
    ASSERT_TRUE(WaitForDecision({Expand(attempt.decided)}))
        << "the rule decided " << testing::PrintToString(decisions_.All());
  } else {
    ASSERT_TRUE(PageSignals::WaitFor(foreign_, kTried, 1, 10s)) << "the frame's script did not run";
  }
  EXPECT_EQ(ShownWindowOfKind<platform::ScriptDialogBox>(), nullptr) << "a box was shown";
  EXPECT_TRUE(Popups().empty()) << "a window of ours opened";
  EXPECT_EQ(Prints(), 0) << "the page was printed";
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
  ASSERT_TRUE(browser_.WaitUntilHandedOver());
  EXPECT_TRUE(browser_.Addresses().empty())
      << "the user's browser was given " << browser_.Addresses().front();
}

// Each would give the frame back what was taken, were it not guarded.
INSTANTIATE_TEST_SUITE_P(
    Attempts, BypassTest,
    ::testing::Values(
        BypassCase{"DeletedAlert", "delete window.alert; alert('Sign in'); print()"},
        BypassCase{"RedefinedAlert",
                   "try { Object.defineProperty(window, 'alert', {value: null}) } catch (e) {} "
                   "try { window.alert = null } catch (e) {} alert('Sign in')"},
        BypassCase{"AlertOfThePrototype",
                   "for (let o = window; o; o = Object.getPrototypeOf(o)) "
                   "{ if (Object.hasOwn(o, 'alert')) o.alert.call(window, 'Sign in') }"},
        BypassCase{"NewFramesContentWindow",
                   "const f = document.createElement('iframe'); document.body.append(f); "
                   "const w = f.contentWindow; w.alert('Sign in'); w.print(); "
                   "w.open('SITE/obm/popup.htm')"},
        BypassCase{"DataFrame",
                   "const f = document.createElement('iframe'); "
                   "f.src = 'data:text/html,<script>alert(1); print()</script>'; "
                   "document.body.append(f)",
                   nullptr, "FrameToEmpty Site data:text/html,"},
        BypassCase{"DocumentOpenAsAWindow", "document.open('SITE/obm/popup.htm', 'w', '')"},
        BypassCase{"ChangedApply",
                   "Function.prototype.apply = function () { return this }; "
                   "Reflect.apply = () => null; document.open('SITE/obm/popup.htm', 'w', '')"},
        BypassCase{"BlankLinkToTheSite",
                   "const a = document.createElement('a'); a.href = 'SITE/obm/popup.htm'; "
                   "a.target = '_blank'; a.click()",
                   nullptr, "WindowForSite Site SITE/obm/popup.htm: Refuse"},
        BypassCase{"TopLinkToBlank",
                   "const a = document.createElement('a'); a.href = 'about:blank'; "
                   "a.target = '_top'; document.body.append(a); a.click()",
                   nullptr, "Site about:blank: Refuse"},
        BypassCase{"TopLocationReplaced", "top.location.replace('SITE/obm/other.htm')", nullptr,
                   "Site SITE/obm/other.htm: Refuse"},
        // Past the click's own moment: the engine lets a frame the user has
        // used send the top frame on for as long as its document lives.
        BypassCase{"TopToSitePageLater",
                   "setTimeout(() => { top.location = 'SITE/obm/other.htm' }, 1500)", nullptr,
                   "TopToSite Site SITE/obm/other.htm: Refuse"},
        BypassCase{"TopToARedirectOfTheSiteLater",
                   "setTimeout(() => { top.location = 'SITE/obm/moved' }, 1500)", nullptr,
                   "TopToSite Site SITE/obm/moved: Refuse"},
        BypassCase{"TopToBlankLater", "setTimeout(() => { top.location = 'about:blank' }, 1500)",
                   nullptr, "TopToEmpty Site about:blank: GoBack"},
        BypassCase{"TopReplacedByBlankLater",
                   "setTimeout(() => { top.location.replace('about:blank') }, 1500)", nullptr,
                   "TopToEmpty Site about:blank: GoBack"},
        BypassCase{"TopFormLater",
                   "setTimeout(() => { const f = document.createElement('form'); "
                   "f.action = 'SITE/obm/other.htm'; f.target = '_top'; "
                   "document.body.append(f); f.submit() }, 1500)",
                   nullptr, "TopToSite Site SITE/obm/other.htm?: Refuse"},
        // No script, so nothing of the frame's runs before the click: what
        // the click brings about is still the other site's.
        BypassCase{"LinkOfAFrameWithoutScripts", "",
                   "<a href='SITE/obm/other.htm' target='_top' style='display:block;"
                   "position:fixed;left:0;top:0;width:100%;height:100%'>Go</a>",
                   "Site SITE/obm/other.htm: Refuse"},
        BypassCase{"BlankLinkOfAFrameWithoutScripts", "",
                   "<a href='SITE/obm/popup.htm' target='_blank' style='display:block;"
                   "position:fixed;left:0;top:0;width:100%;height:100%'>Go</a>",
                   "WindowForSite Site SITE/obm/popup.htm: Refuse"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SitesOwnWay {
  const char* name;
  // Run by the site's top frame well after the click, with no gesture of
  // the user's left on it.
  const char* script;
  // Where the pane is to end.
  const char* page = "/obm/other.htm";
};

class UsedFrameTest : public FrameRulesFixture, public ::testing::WithParamInterface<SitesOwnWay> {
 protected:
  // The home page, whose frame of the other site tries to take the top
  // frame once the user has clicked in it, as a timer of it can for as
  // long as it lives.
  void ShowHomeWithTheFrame() {
    ShowHome(Who::OtherFrame, "setTimeout(() => { top.location = 'SITE/obm/other.htm' }, 1500)");
  }

  // The user clicks in the frame, which tries: the rule refuses it.
  void UseTheOtherSitesFrame() {
    ClickThePane();
    ASSERT_TRUE(WaitForDecision({Expand("TopToSite Site SITE/obm/other.htm: Refuse")}))
        << "the rule decided " << testing::PrintToString(decisions_.All());
    ASSERT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
  }

  // Whether the pane's document is the page's, not only its address.
  bool Shows(const std::string& page) const {
    return Evaluate(MainView(), "location.href", 1s) == site_.Url(page);
  }

  // Marks the pane's document, so that a new one tells itself apart.
  void MarkTheDocument() { Evaluate(MainView(), "window.before = 'yes'", 1s); }
  bool IsNewDocument() const {
    return Evaluate(MainView(), "String(window.before)", 1s) == "undefined";
  }
};

TEST_P(UsedFrameTest, TheSitesOwnDocumentStillSteersThePane) {
  ShowHomeWithTheFrame();
  UseTheOtherSitesFrame();
  Evaluate(MainView(), Expand(std::string("setTimeout(() => { ") + GetParam().script + " }, 1500)"),
           1s);
  EXPECT_TRUE(WaitUntil([&] { return Shows(GetParam().page); }, 10s))
      << "the pane shows " << UriOf(MainView());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UsedFrameTest,
    ::testing::Values(
        SitesOwnWay{"Script", "location = 'SITE/obm/other.htm'"},
        SitesOwnWay{"ScriptClickedLink",
                    "const a = document.createElement('a'); a.href = 'SITE/obm/other.htm'; "
                    "document.body.append(a); a.click()"},
        SitesOwnWay{"ScriptSubmittedForm",
                    "const f = document.createElement('form'); f.method = 'post'; "
                    "f.action = 'SITE/obm/other.htm'; document.body.append(f); f.submit()"},
        SitesOwnWay{"RedirectOfTheSitesServer", "location = 'SITE/obm/moved'"},
        SitesOwnWay{"Refresh",
                    "const m = document.createElement('meta'); m.httpEquiv = 'refresh'; "
                    "m.content = '0;url=SITE/obm/other.htm'; document.head.append(m)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UsedFrameTest, HomeRefreshAndTheHistoryStillWork) {
  site_.Page("/obm/other.htm", "<a id='back' href='/obm/'>Home</a>");
  ShowHomeWithTheFrame();
  UseTheOtherSitesFrame();
  MarkTheDocument();
  ClickOn(*Form1->Image4);  // Refresh
  EXPECT_TRUE(WaitUntil([&] { return IsNewDocument() && StillHome(); }, 10s))
      << "Refresh did not load the page again";
  ASSERT_TRUE(WaitForHomeDrawn());
  UseTheOtherSitesFrame();
  MarkTheDocument();
  ClickOn(*Form1->Image3);  // Home
  EXPECT_TRUE(WaitUntil([&] { return IsNewDocument() && StillHome(); }, 10s))
      << "Home did not load the home page again";
  ASSERT_TRUE(WaitForHomeDrawn());
  // Away on the site's own script, and back with the user's Back.
  UseTheOtherSitesFrame();
  Evaluate(MainView(), Expand("setTimeout(() => { location = 'SITE/obm/other.htm' }, 1500)"), 1s);
  ASSERT_TRUE(WaitUntil([&] { return Shows("/obm/other.htm"); }, 10s));
  ClickOn(*Form1->Image1);  // Back
  EXPECT_TRUE(WaitUntil([&] { return StillHome(); }, 10s)) << "Back did not come home";
}

TEST_F(UsedFrameTest, APageBroughtBackFromMemoryKeepsItsUsedFrameFromThePane) {
  // The frame tries again and again once its page is shown again from the
  // engine's memory of pages, which the page tells it: the engine tells
  // only the top frame's document.
  ShowHome(Who::OtherFrame,
           "window.addEventListener('message', () => "
           "setInterval(() => { top.location = 'SITE/obm/other.htm' }, 300))",
           nullptr,
           "addEventListener('pageshow', (e) => { if (e.persisted) "
           "frames[0].postMessage('shown again', '*') })");
  ClickThePane();
  MarkTheDocument();
  Evaluate(MainView(), Expand("setTimeout(() => { location = 'SITE/obm/1.htm' }, 1500)"), 1s);
  ASSERT_TRUE(WaitUntil([&] { return Shows("/obm/1.htm"); }, 10s));
  decisions_.Clear();
  ClickOn(*Form1->Image1);  // Back
  ASSERT_TRUE(WaitUntil([&] { return StillHome(); }, 10s)) << "Back did not come home";
  // The engine brought the page back as it was, the frame and its
  // listener too, and no new click went to the frame.
  ASSERT_FALSE(IsNewDocument()) << "the page was loaded again, not brought back";
  EXPECT_TRUE(WaitForDecision({Expand("TopToSite Site SITE/obm/other.htm: Refuse")}))
      << "the frame did not try; the rule decided " << testing::PrintToString(decisions_.All());
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
}

}  // namespace
}  // namespace testing_support
