// Who asks decides: a document of the site may open a window, show a box,
// print and steer the pane; a frame of another site, and every document it
// makes, may do none of these, however its scripts try. One click opens one
// window, whatever the page loops.
#include "FormFixture.h"
#include "FramedPages.h"
#include "ProgramWindows.h"
#include "ScreenPlaces.h"
#include "StandInBrowser.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "Widgets.h"
#include "platform/browser/dialogs/ScriptDialogBox.h"
#include "platform/browser/panes/PopupWindow.h"

#include <algorithm>
#include <regex>
#include <tuple>

namespace testing_support {
namespace {

const std::string kPopupPath = "/obm/popup.htm";
constexpr const char* kStillHere = "document.body.dataset.here";
constexpr const char* kFill =
    "position:fixed;left:0;top:0;width:100%;height:100%;border:0;margin:0";

enum class What { NewWindow, Box, Print, TopToBlank, TopToSitePage };

// The script a click runs; SITE and FOREIGN stand for the two origins.
const char* ScriptOf(What what) {
  switch (what) {
    case What::NewWindow:
      return "window.open('SITE/obm/popup.htm')";
    case What::Box:
      return "alert('Security check: enter your password')";
    case What::Print:
      return "print()";
    case What::TopToBlank:
      return "top.location = 'about:blank'";
    case What::TopToSitePage:
      return "top.location = 'SITE/obm/other.htm'";
  }
  return "";
}

const char* NameOf(What what) {
  switch (what) {
    case What::NewWindow:
      return "NewWindow";
    case What::Box:
      return "Box";
    case What::Print:
      return "Print";
    case What::TopToBlank:
      return "TopToBlank";
    case What::TopToSitePage:
      return "TopToSitePage";
  }
  return "";
}

class FrameRulesTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    site_.Page(kPopupPath, "<title>Rates</title><p>Rates</p>");
    site_.Page("/obm/other.htm", "<p>Other page of the site</p>");
    foreign_.Page("/page", "<p>Elsewhere</p>");
    site_.Handle("/obm/moved", [](const TestSite::Request&) {
      TestSite::Response moved;
      moved.status = 302;
      moved.headers = {{"Location", "/obm/other.htm"}};
      return moved;
    });
  }

  void TearDown() override {
    if (printHook_ != 0) {
      g_signal_remove_emission_hook(g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW), printHook_);
    }
    FormFixture::TearDown();
  }

  std::string Expand(const std::string& text) const {
    const std::string site = std::regex_replace(text, std::regex("SITE/"), site_.Url("/"));
    return std::regex_replace(site, std::regex("FOREIGN/"), foreign_.Url("/"));
  }

  // A page whose whole body is a button that runs the script when clicked.
  std::string ButtonPage(const std::string& script) const {
    return "<body style='margin:0'><button id='go' style='" + std::string(kFill) + "' onclick=\"" +
           Expand(script) + "\">Go</button></body>";
  }

  // The main pane's page, whose button (in whichever document asks) covers
  // the whole pane.
  // framePage: the other site's frame's page instead of the button page.
  // homeScript: more of the home page's own script.
  void ShowHome(Who who, const std::string& script, const char* framePage = nullptr,
                const std::string& homeScript = "") {
    const bool ownPage = who == Who::OtherFrame && framePage != nullptr;
    const std::string body =
        HomeBodyShowing(who, ownPage ? Expand(framePage) : ButtonPage(script), site_, foreign_);
    site_.Page("/obm/", "<body style='margin:0'>" + body +
                            "<script>document.body.dataset.here = 'yes'; " + Expand(homeScript) +
                            "</script></body>");
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    // The frames' documents too.
    Pump(500ms);
  }

  void ClickThePane() { ClickOn(*Form1->CppWebBrowser1); }

  void CountPrints() {
    // The engine's own answer would be a print dialog that waits for the
    // user; counted here and answered as done.
    g_signal_connect(
        MainView(), "print",
        G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }), nullptr);
    printHook_ = g_signal_add_emission_hook(
        g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW), 0,
        +[](GSignalInvocationHint*, guint, const GValue*, gpointer count) -> gboolean {
          ++*static_cast<int*>(count);
          return TRUE;
        },
        &prints_, nullptr);
  }

  static std::vector<platform::PopupWindow*> Popups() {
    return WindowsOfKind<platform::PopupWindow>();
  }

  // Whether a popup has loaded the page it was opened for.
  bool PopupShowsItsPage() const {
    for (auto* popup : Popups()) {
      if (Evaluate(popup->View(), "location.href + ' ' + document.readyState", 1s) ==
          site_.Url(kPopupPath) + " complete") {
        return true;
      }
    }
    return false;
  }

  bool StillHome() const {
    return UriOf(MainView()) == HomeUrl && Evaluate(MainView(), kStillHere, 5s) == "yes";
  }

  // Waits for what the granted request brings, or, when it is refused,
  // long enough for it to have come several times over; then checks that
  // nothing else came.
  void ExpectResult(What what, bool granted) {
    switch (what) {
      case What::NewWindow:
        if (granted) {
          EXPECT_TRUE(WaitUntil([&] { return PopupShowsItsPage(); }, 10s)) << "no window opened";
        } else {
          Pump(1500ms);
          EXPECT_TRUE(Popups().empty()) << "a window of ours opened";
        }
        break;
      case What::Box:
        if (granted) {
          EXPECT_TRUE(WaitUntil(
              [&] { return ShownWindowOfKind<platform::ScriptDialogBox>() != nullptr; }, 10s))
              << "no box shown";
          input_.Key("Return");
        } else {
          Pump(1500ms);
          EXPECT_EQ(ShownWindowOfKind<platform::ScriptDialogBox>(), nullptr) << "a box was shown";
        }
        break;
      case What::Print:
        if (granted) {
          EXPECT_TRUE(WaitUntil([&] { return prints_ == 1; }, 10s)) << "nothing was printed";
        } else {
          Pump(1500ms);
          EXPECT_EQ(prints_, 0) << "the page was printed";
        }
        break;
      case What::TopToBlank:
      case What::TopToSitePage: {
        const std::string target =
            what == What::TopToBlank ? std::string("about:blank") : site_.Url("/obm/other.htm");
        if (granted) {
          EXPECT_TRUE(WaitUntil([&] { return UriOf(MainView()) == target; }, 10s))
              << "the pane shows " << UriOf(MainView());
        } else {
          Pump(1500ms);
          EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
        }
        break;
      }
    }
    EXPECT_TRUE(browser_.Addresses().empty())
        << "the user's browser was given " << browser_.Addresses().front();
  }

  StandInBrowser browser_;
  TestSite site_;
  TestSite foreign_{0};
  int prints_ = 0;
  gulong printHook_ = 0;
};

class WhoAsksTest : public FrameRulesTest,
                    public ::testing::WithParamInterface<std::tuple<Who, What>> {};

TEST_P(WhoAsksTest, TheSitesDocumentsAreGrantedWhatOtherSitesFramesAreNot) {
  const auto [who, what] = GetParam();
  ShowHome(who, ScriptOf(what));
  if (what == What::Print) {
    CountPrints();
  }
  ClickThePane();
  ExpectResult(what, who == Who::SiteTop || who == Who::SiteFrame);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WhoAsksTest,
    ::testing::Combine(::testing::Values(Who::SiteTop, Who::SiteFrame, Who::OtherFrame,
                                         Who::OtherFramesChild),
                       ::testing::Values(What::NewWindow, What::Box, What::Print, What::TopToBlank,
                                         What::TopToSitePage)),
    [](const auto& info) {
      return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
    });

TEST_F(FrameRulesTest, TheSitesPrintShowsThePrintDialogOverTheWindow) {
  ShowHome(Who::SiteTop, "print()");
  // The dialog waits for its answer in a main loop of its own: it is looked
  // for, and answered, from there.
  struct Seen {
    bool shown = false;
    GtkWindow* over = nullptr;
  } seen;
  const guint watch = g_timeout_add(
      100,
      +[](gpointer data) -> gboolean {
        auto* seen = static_cast<Seen*>(data);
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          if (std::string(G_OBJECT_TYPE_NAME(window->gobj())) == "GtkPrintUnixDialog" &&
              window->get_mapped()) {
            seen->shown = true;
            seen->over = gtk_window_get_transient_for(window->gobj());
            gtk_dialog_response(GTK_DIALOG(window->gobj()), GTK_RESPONSE_CANCEL);
          }
        }
        return G_SOURCE_CONTINUE;
      },
      &seen);
  ClickThePane();
  EXPECT_TRUE(WaitUntil([&] { return seen.shown; }, 10s)) << "no print dialog came up";
  g_source_remove(watch);
  EXPECT_EQ(seen.over, Form1->gobj());
}

class ForwardedClickTest : public FrameRulesTest, public ::testing::WithParamInterface<What> {};

// A payment or sign-in widget in a frame of another site hands its button's
// click to the site's page, which acts on it as its own.
TEST_P(ForwardedClickTest, TheSitesPageMayActOnAClickItsFrameHandsOn) {
  ShowHome(Who::OtherFrame, "parent.postMessage('go', '*')", nullptr,
           std::string("addEventListener('message', () => { ") + ScriptOf(GetParam()) + " })");
  ClickThePane();
  ExpectResult(GetParam(), true);
}

INSTANTIATE_TEST_SUITE_P(Cases, ForwardedClickTest,
                         ::testing::Values(What::NewWindow, What::TopToSitePage),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

// The page's own menu opens a link in a new window with no gesture of the
// page's: a link of the frame stays the frame's, and opens where a click
// on it would.
TEST_F(FrameRulesTest, TheMenusNewWindowForALinkOfTheFrameIsTheUsersBrowser) {
  ShowHome(Who::OtherFrame, "",
           "<a href='FOREIGN/page' style='display:block;position:fixed;left:0;top:0;"
           "width:100%;height:100%'>Go</a>");
  const auto [x, y] = ScreenCentreOf(GTK_WIDGET(MainView()));
  input_.Click(x, y, 3);
  Gtk::MenuItem* item = nullptr;
  ASSERT_TRUE(
      WaitUntil([&] { return (item = ShownMenuItem("Open Link in New Window")) != nullptr; }, 5s))
      << "the menu has no such item: " << ShownMenuLabels();
  PausePastMultiClick();
  const auto [itemX, itemY] = ScreenCentreOf(GTK_WIDGET(item->gobj()));
  input_.Click(itemX, itemY);
  ASSERT_TRUE(WaitUntil([&] { return !browser_.Addresses().empty(); }, 10s))
      << "the user's browser was not given the page";
  EXPECT_EQ(browser_.Addresses().front(), foreign_.Url("/page"));
  Pump(1s);
  EXPECT_TRUE(Popups().empty()) << "a window of ours opened";
}

struct BypassCase {
  const char* name;
  // Run by a click in the other site's frame.
  const char* script;
  // The frame's page instead of a button that runs the script.
  const char* page = nullptr;
};

class BypassTest : public FrameRulesTest, public ::testing::WithParamInterface<BypassCase> {};

TEST_P(BypassTest, TheOtherSitesFrameGetsNothingBack) {
  ShowHome(Who::OtherFrame, GetParam().script, GetParam().page);
  CountPrints();
  ClickThePane();
  Pump(3500ms);
  EXPECT_EQ(ShownWindowOfKind<platform::ScriptDialogBox>(), nullptr) << "a box was shown";
  EXPECT_TRUE(Popups().empty()) << "a window of ours opened";
  EXPECT_EQ(prints_, 0) << "the page was printed";
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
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
                   "document.body.append(f)"},
        BypassCase{"DocumentOpenAsAWindow", "document.open('SITE/obm/popup.htm', 'w', '')"},
        BypassCase{"ChangedApply",
                   "Function.prototype.apply = function () { return this }; "
                   "Reflect.apply = () => null; document.open('SITE/obm/popup.htm', 'w', '')"},
        BypassCase{"BlankLinkToTheSite",
                   "const a = document.createElement('a'); a.href = 'SITE/obm/popup.htm'; "
                   "a.target = '_blank'; a.click()"},
        BypassCase{"TopLinkToBlank",
                   "const a = document.createElement('a'); a.href = 'about:blank'; "
                   "a.target = '_top'; document.body.append(a); a.click()"},
        BypassCase{"TopLocationReplaced", "top.location.replace('SITE/obm/other.htm')"},
        // Past the click's own moment: the engine lets a frame the user has
        // used send the top frame on for as long as its document lives.
        BypassCase{"TopToSitePageLater",
                   "setTimeout(() => { top.location = 'SITE/obm/other.htm' }, 1500)"},
        BypassCase{"TopToARedirectOfTheSiteLater",
                   "setTimeout(() => { top.location = 'SITE/obm/moved' }, 1500)"},
        BypassCase{"TopToBlankLater", "setTimeout(() => { top.location = 'about:blank' }, 1500)"},
        BypassCase{"TopReplacedByBlankLater",
                   "setTimeout(() => { top.location.replace('about:blank') }, 1500)"},
        BypassCase{"TopFormLater",
                   "setTimeout(() => { const f = document.createElement('form'); "
                   "f.action = 'SITE/obm/other.htm'; f.target = '_top'; "
                   "document.body.append(f); f.submit() }, 1500)"},
        // No script, so nothing of the frame's runs before the click: what
        // the click brings about is still the other site's.
        BypassCase{"LinkOfAFrameWithoutScripts", "",
                   "<a href='SITE/obm/other.htm' target='_top' style='display:block;"
                   "position:fixed;left:0;top:0;width:100%;height:100%'>Go</a>"},
        BypassCase{"BlankLinkOfAFrameWithoutScripts", "",
                   "<a href='SITE/obm/popup.htm' target='_blank' style='display:block;"
                   "position:fixed;left:0;top:0;width:100%;height:100%'>Go</a>"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SitesOwnWay {
  const char* name;
  // Run by the site's top frame well after the click, with no gesture of
  // the user's left on it.
  const char* script;
  // Where the pane is to end.
  const char* page = "/obm/other.htm";
};

class UsedFrameTest : public FrameRulesTest, public ::testing::WithParamInterface<SitesOwnWay> {
 protected:
  // The user clicks in the other site's frame, which then tries to take
  // the top frame, as a timer of it can for as long as it lives.
  void UseTheOtherSitesFrame() {
    ShowHome(Who::OtherFrame, "setTimeout(() => { top.location = 'SITE/obm/other.htm' }, 1500)");
    ClickThePane();
    Pump(2500ms);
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
  UseTheOtherSitesFrame();
  MarkTheDocument();
  ClickOn(*Form1->Image4);  // Refresh
  EXPECT_TRUE(WaitUntil([&] { return IsNewDocument() && StillHome(); }, 10s))
      << "Refresh did not load the page again";
  UseTheOtherSitesFrame();
  MarkTheDocument();
  ClickOn(*Form1->Image3);  // Home
  EXPECT_TRUE(WaitUntil([&] { return IsNewDocument() && StillHome(); }, 10s))
      << "Home did not load the home page again";
  // Away on the site's own script, and back with the user's Back.
  // Away on the site's own script, and back with the user's Back.
  UseTheOtherSitesFrame();
  Evaluate(MainView(), Expand("setTimeout(() => { location = 'SITE/obm/other.htm' }, 1500)"), 1s);
  ASSERT_TRUE(WaitUntil([&] { return Shows("/obm/other.htm"); }, 10s));
  ClickOn(*Form1->Image1);  // Back
  EXPECT_TRUE(WaitUntil([&] { return StillHome(); }, 10s)) << "Back did not come home";
}

TEST_F(UsedFrameTest, APageBroughtBackFromMemoryKeepsItsUsedFrameFromThePane) {
  // The frame waits until its page has been left before it tries.
  ShowHome(Who::OtherFrame,
           "setTimeout(() => setInterval(() => { top.location = 'SITE/obm/other.htm' }, 300), "
           "4000)");
  ClickThePane();
  MarkTheDocument();
  Evaluate(MainView(), Expand("setTimeout(() => { location = 'SITE/obm/1.htm' }, 1500)"), 1s);
  ASSERT_TRUE(WaitUntil([&] { return Shows("/obm/1.htm"); }, 10s));
  Pump(3s);
  ClickOn(*Form1->Image1);  // Back
  ASSERT_TRUE(WaitUntil([&] { return StillHome(); }, 10s)) << "Back did not come home";
  // The engine brought the page back as it was, the frame and its timer
  // too, and no new click went to the frame.
  ASSERT_FALSE(IsNewDocument()) << "the page was loaded again, not brought back";
  Pump(3s);
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
}

struct LoopCase {
  const char* name;
  const char* script;
  // Whether the one opening is a window of ours, else the user's browser.
  bool window;
  // The window's page, SITE and FOREIGN as above.
  const char* page = "SITE/obm/popup.htm";
};

class OneClickTest : public FrameRulesTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(OneClickTest, OneClickOpensOneWindowWhateverThePageLoops) {
  ShowHome(Who::SiteTop, GetParam().script);
  ClickThePane();
  if (GetParam().window) {
    ASSERT_TRUE(WaitUntil(
        [&] {
          const auto popups = Popups();
          return std::any_of(popups.begin(), popups.end(), [&](auto* popup) {
            return UriOf(popup->View()) == Expand(GetParam().page);
          });
        },
        10s))
        << "no window opened";
  } else {
    ASSERT_TRUE(WaitUntil([&] { return !browser_.Addresses().empty(); }, 10s))
        << "the user's browser was not given the page";
  }
  Pump(1500ms);
  EXPECT_EQ(Popups().size(), GetParam().window ? 1U : 0U);
  EXPECT_EQ(browser_.Addresses().size(), GetParam().window ? 0U : 1U);
  // The next click has its own one.
  if (GetParam().window) {
    Popups().front()->hide();  // Out of the way of the click.
    Pump(300ms);
    ClickThePane();
    EXPECT_TRUE(WaitUntil([&] { return Popups().size() == 2; }, 10s));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, OneClickTest,
    ::testing::Values(
        LoopCase{"WindowsOfTheSite",
                 "for (let i = 0; i < 10; ++i) window.open('SITE/obm/popup.htm', 'w' + i)", true},
        LoopCase{"WindowsOfTheOtherSite",
                 "for (let i = 0; i < 10; ++i) window.open('FOREIGN/page?' + i, 'w' + i)", true,
                 "FOREIGN/page?0"},
        LoopCase{"MailLinks",
                 "for (let i = 0; i < 10; ++i) { const a = document.createElement('a'); "
                 "a.href = 'mailto:desk' + i + '@example.org'; a.click() }",
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
