// The service's own flows through other sites happen inside the panes: a
// form the site's page submits (by a click or by a script, its POST body
// and all), a redirect by the site's server, a sign-in window the site's
// page opens. While a pane shows another site, a strip across its top names
// that site and leads back; it goes when the flow comes back to the site. A
// link the user clicks to another site still opens in the user's browser,
// and a frame of another site still steers nothing.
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
#include "Widgets.h"
#include "platform/browser/panes/PopupWindow.h"

#include <gdk/gdkx.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <algorithm>
#include <regex>

namespace testing_support {
namespace {

// What the strip says of the other site: it is served over http here.
constexpr const char* kNotPrivate = " \u2014 the connection to it is not private";

// The strip over a view, if the widget holds one.
Gtk::Box* StripIn(Gtk::Widget& root) {
  if (auto* box = dynamic_cast<Gtk::Box*>(&root);
      box != nullptr && box->get_style_context()->has_class("off-site-strip")) {
    return box;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Gtk::Box* found = StripIn(*child)) {
        return found;
      }
    }
  }
  return nullptr;
}

// What a screen reader reads on the strip, its parts joined by " | ";
// empty when none is on the screen.
std::string StripText(Gtk::Widget& root) {
  Gtk::Box* strip = StripIn(root);
  if (strip == nullptr || !strip->get_mapped()) {
    return "";
  }
  std::string text;
  for (Gtk::Widget* part : strip->get_children()) {
    if (part->get_mapped()) {
      text += (text.empty() ? "" : " | ") + part->get_accessible()->get_name();
    }
  }
  return text;
}

Gtk::Button* StripButton(Gtk::Widget& root) {
  Gtk::Box* strip = StripIn(root);
  for (Gtk::Widget* part : strip != nullptr ? strip->get_children() : std::vector<Gtk::Widget*>{}) {
    if (auto* button = dynamic_cast<Gtk::Button*>(part)) {
      return button;
    }
  }
  return nullptr;
}

// The addresses whose documents a view's top frame commits while this is
// there.
class CommittedPages {
 public:
  explicit CommittedPages(WebKitWebView* view)
      : view_(view), handler_(g_signal_connect(view, "load-changed", G_CALLBACK(&OnLoad), this)) {}
  CommittedPages(const CommittedPages&) = delete;
  CommittedPages& operator=(const CommittedPages&) = delete;
  ~CommittedPages() { g_signal_handler_disconnect(view_, handler_); }

  bool Contains(const std::string& uri) const {
    return std::find(uris_.begin(), uris_.end(), uri) != uris_.end();
  }

 private:
  static void OnLoad(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_COMMITTED) {
      static_cast<CommittedPages*>(self)->uris_.emplace_back(webkit_web_view_get_uri(view));
    }
  }

  WebKitWebView* view_;
  gulong handler_;
  std::vector<std::string> uris_;
};

class OffSiteFlowTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    site_.Page("/obm/done", "<title>Signed in</title><p>Welcome back</p>");
    Redirect(site_, "/auth/start", Foreign("/idp"));
    Redirect(foreign_, "/idp", site_.Url("/obm/done"));
    Redirect(site_, "/obm/away", Foreign("/page"));
    foreign_.Page("/pay", "<title>Bank</title><p>Confirm the payment</p>");
    foreign_.Page("/page", "<title>Elsewhere</title><p>Elsewhere</p>");
    site_.Page("/obm/steer.htm", "<script>setTimeout(() => { top.location = '" + Foreign("/page") +
                                     "' }, 100)</script>");
    // A frame's form to the top frame, sent by its script and by the user.
    // The script tells the page above once it has sent it.
    foreign_.Page("/frame-form", "<form id='f' method='post' target='_top' action='" +
                                     Foreign("/page") +
                                     "'></form><script>f.submit(); setTimeout(() => "
                                     "parent.postMessage('tried', '*'))</script>");
    foreign_.Page("/frame-button",
                  "<body style='margin:0'><form method='post' target='_top' "
                  "action='" +
                      Foreign("/page") + "'><button style='" + std::string(kFillsThePane) +
                      "'>Go</button></form></body>");
  }

  static void Redirect(TestSite& site, const std::string& path, const std::string& to) {
    site.Handle(path, [to](const TestSite::Request&) {
      TestSite::Response response;
      response.status = 302;
      response.headers.emplace_back("Location", to);
      return response;
    });
  }

  std::string Foreign(const std::string& path) const { return foreign_.Url(path); }
  std::string Expand(const std::string& text) const {
    const std::string site = std::regex_replace(text, std::regex("SITE/"), site_.Url("/"));
    return std::regex_replace(site, std::regex("FOREIGN/"), foreign_.Url("/"));
  }
  // What the strip says while the pane shows the other site.
  std::string ForeignStrip() const {
    return "Another site: 127.0.0.1:" + std::to_string(foreign_.Port()) + kNotPrivate +
           " | Back to 127.0.0.1";
  }

  // The home page; drawn, its frames too, where a click is to go into it.
  // It marks that a frame told it has tried what it tries
  // (document.body.dataset.tried).
  void ShowHome(const std::string& body, bool toBeClicked = true) {
    site_.Page("/obm/", HomePage(Expand(body),
                                 "addEventListener('message', (e) => { if (e.data "
                                 "=== 'tried') document.body.dataset.tried = 'yes' })"));
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    if (toBeClicked) {
      ASSERT_TRUE(PageSignals::WaitFor(site_, kHomeDrawn, 1, 10s)) << "the home page was not drawn";
    }
  }

  // Adds a frame of the other site's page to the pane's page, once that
  // frame has been drawn: its page tells the other site (PageSignals).
  [[nodiscard]] bool AddFrameDrawn(const std::string& path, const std::string& body) {
    const std::string drawn = path.substr(1) + "-drawn";
    foreign_.Page(path, body + PageSignals::WhenDrawn(drawn));
    Evaluate(MainView(),
             "const f = document.createElement('iframe'); f.src = '" + Foreign(path) +
                 "'; f.style = '" + kFillsThePane + "'; document.body.append(f); 0",
             5s);
    return PageSignals::WaitFor(foreign_, drawn, 1, 10s);
  }

  // Runs the main loop until the rule has refused to send a top frame to
  // the other site's page `times` times, and no pane's load is under way.
  [[nodiscard]] bool WaitUntilTopRefused(int times = 1) {
    const bool decided =
        decisions_.WaitFor({"TopToOtherSite Site " + Foreign("/page") + ": Refuse"}, 10s, times);
    return decided && WaitUntil(
                          [&] {
                            const auto popups = WindowsOfKind<platform::PopupWindow>();
                            return !webkit_web_view_is_loading(MainView()) &&
                                   std::none_of(popups.begin(), popups.end(), [](auto* popup) {
                                     return webkit_web_view_is_loading(popup->View()) != FALSE;
                                   });
                          },
                          10s);
  }

  void Click(WebKitWebView* view, const char* selector) {
    const auto place = ScreenCentreOfElement(view, selector);
    ASSERT_TRUE(place.has_value()) << selector;
    input_.Click(place->first, place->second);
  }

  bool ShowsForeign(const std::string& path) const {
    return UriOf(MainView()).starts_with(Foreign(path)) &&
           Evaluate(MainView(), "document.readyState", 1s) == "complete";
  }

  [[nodiscard]] bool WaitForStrip(Gtk::Widget& root, const std::string& text) const {
    return WaitUntil([&] { return StripText(root) == text; }, 10s);
  }

  bool StillHome() const {
    return UriOf(MainView()) == HomeUrl && Evaluate(MainView(), kStillHere, 5s) == "yes";
  }

  Gtk::Widget& MainPane() const { return *Form1->CppWebBrowser1; }

  RuleDecisions decisions_;
  StandInBrowser browser_;
  TestSite site_;
  TestSite foreign_{0};
};

struct FlowCase {
  const char* name;
  // The home page's body; SITE and FOREIGN stand for the two origins. A
  // click goes to its element #go, if it has one.
  const char* body;
  bool click;
  // The other site's page the pane ends on; nullptr: none.
  const char* shown;
  // The body of the POST that reached the other site for it, if one did.
  const char* postBody;
  // The site's page the flow ends on; nullptr: none.
  const char* endsOn;
  // The address the user's browser is given; nullptr: none.
  const char* handedOver;
};

class FlowCaseTest : public OffSiteFlowTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(FlowCaseTest, TheSitesOwnFlowsShowInThePaneWithTheStrip) {
  const FlowCase& flow = GetParam();
  ShowHome(flow.body, flow.click);
  const std::string caption = Form1->get_title();
  if (flow.click) {
    Click(MainView(), "#go");
  }
  if (flow.shown != nullptr) {
    EXPECT_TRUE(WaitUntil([&] { return ShowsForeign(flow.shown); }, 10s))
        << "the pane shows " << UriOf(MainView());
    EXPECT_TRUE(WaitForStrip(MainPane(), ForeignStrip()))
        << "the strip says \"" << StripText(MainPane()) << "\"";
  } else if (flow.endsOn != nullptr) {
    EXPECT_TRUE(WaitForLoaded(MainView(), site_.Url(flow.endsOn), 10s))
        << "the pane shows " << UriOf(MainView());
    EXPECT_TRUE(foreign_.WaitForRequests("/idp", 1, 1s)) << "the flow did not pass the other site";
    // The strip went as the site's page came, before its load ended.
    EXPECT_EQ(StripText(MainPane()), "");
  } else {
    if (flow.handedOver != nullptr) {
      EXPECT_TRUE(browser_.WaitForAddress(Expand(flow.handedOver), 10s))
          << "the user's browser was not given " << Expand(flow.handedOver);
    } else {
      ASSERT_TRUE(WaitUntil(
          [&] { return Evaluate(MainView(), "document.body.dataset.tried", 1s) == "yes"; }, 10s))
          << "the frame did not try";
    }
    EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
    EXPECT_EQ(StripText(MainPane()), "");
    EXPECT_EQ(foreign_.CountOf("/page"), 0) << "the other site's page was asked for";
  }
  if (flow.postBody != nullptr) {
    const auto requests = foreign_.Requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [&](const auto& request) {
      return request.method == "POST" && request.path == flow.shown &&
             request.body == flow.postBody;
    })) << "the form's POST did not reach the other site whole";
  }
  ASSERT_TRUE(browser_.WaitUntilHandedOver());
  if (flow.handedOver == nullptr) {
    EXPECT_TRUE(browser_.Addresses().empty())
        << "the user's browser was given " << browser_.Addresses().front();
  }
  EXPECT_EQ(Form1->get_title(), caption) << "the window's caption changed";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlowCaseTest,
    ::testing::Values(
        FlowCase{"ScriptSubmitsAPostForm",
                 "<form id='f' method='post' action='FOREIGN/pay'><input type='hidden' "
                 "name='card' value='4111'></form><script>setTimeout(() => f.submit(), 100)"
                 "</script>",
                 false, "/pay", "card=4111", nullptr, nullptr},
        FlowCase{"UserSubmitsAPostForm",
                 "<form method='post' action='FOREIGN/pay'><input type='hidden' name='card' "
                 "value='4111'><button id='go'>Pay</button></form>",
                 true, "/pay", "card=4111", nullptr, nullptr},
        FlowCase{"ScriptSubmitsAGetForm",
                 "<form id='f' action='FOREIGN/pay'><input type='hidden' name='card' "
                 "value='4111'></form><script>setTimeout(() => f.requestSubmit(), 100)</script>",
                 false, "/pay", nullptr, nullptr, nullptr},
        FlowCase{"ButtonWithAnAddressOfItsOwn",
                 "<form method='post' action='/obm/never'><button id='go' name='card' "
                 "value='4111' formaction='FOREIGN/pay'>Pay</button></form>",
                 true, "/pay", "card=4111", nullptr, nullptr},
        FlowCase{"RedirectToTheOtherSite", "<a id='go' href='/obm/away'>Away</a>", true, "/page",
                 nullptr, nullptr, nullptr},
        FlowCase{"RedirectOfTheSitesOwnLoad",
                 "<script>setTimeout(() => { location = '/obm/away' }, 100)</script>", false,
                 "/page", nullptr, nullptr, nullptr},
        FlowCase{"ScriptOfTheSite",
                 "<script>setTimeout(() => { location = 'FOREIGN/page' }, 100)</script>", false,
                 "/page", nullptr, nullptr, nullptr},
        FlowCase{"ScriptOnAClick",
                 "<button id='go' onclick=\"location = 'FOREIGN/page'\">Go</button>", true, "/page",
                 nullptr, nullptr, nullptr},
        // A second's wait: the home page is seen loaded before it goes.
        FlowCase{"MetaRefreshOfTheSite",
                 "<meta http-equiv='refresh' content='1; url=FOREIGN/page'>", false, "/page",
                 nullptr, nullptr, nullptr},
        FlowCase{"FrameOfTheSiteSendsTheTop", "<iframe src='/obm/steer.htm'></iframe>", false,
                 "/page", nullptr, nullptr, nullptr},
        FlowCase{"SignOnThereAndBack", "<a id='go' href='/auth/start'>Sign in</a>", true, nullptr,
                 nullptr, "/obm/done", nullptr},
        FlowCase{"LinkToTheOtherSite", "<a id='go' href='FOREIGN/page'>Elsewhere</a>", true,
                 nullptr, nullptr, nullptr, "FOREIGN/page"},
        FlowCase{"FormOfAFrameOfTheOtherSite", "<iframe src='FOREIGN/frame-form'></iframe>", false,
                 nullptr, nullptr, nullptr, nullptr},
        FlowCase{"ClickedFormOfAFrameOfTheOtherSite",
                 "<iframe id='go' src='FOREIGN/frame-button' style='width:300px;height:200px'>"
                 "</iframe>",
                 true, nullptr, nullptr, nullptr, "FOREIGN/page"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OffSiteFlowTest, TheStripsButtonLeadsBackHome) {
  ShowHome(
      "<form id='f' method='post' action='FOREIGN/pay'></form>"
      "<script>setTimeout(() => f.submit(), 100)</script>",
      false);
  ASSERT_TRUE(WaitUntil([&] { return ShowsForeign("/pay"); }, 10s)) << UriOf(MainView());
  ASSERT_TRUE(WaitForStrip(MainPane(), ForeignStrip())) << StripText(MainPane());
  Gtk::Button* back = StripButton(MainPane());
  ASSERT_NE(back, nullptr);
  site_.Page("/obm/", "<p>Home</p>");  // No second payment.
  ASSERT_TRUE(WaitUntilDrawn(*back)) << "the strip was not drawn";
  ClickOn(*back);
  EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s)) << UriOf(MainView());
  EXPECT_TRUE(WaitForStrip(MainPane(), ""));
}

// A user in a flow goes home, back into the flow, reloads, and keeps the
// window in the tray for a while: the strip is there whenever the other
// site is, and the window's places stay. A frame of the other site cannot
// step the top frame back into the flow.
TEST_F(OffSiteFlowTest, HomeBackRefreshAndTheTrayKeepTheStripWithTheOtherSite) {
  ShowHome(
      "<form id='f' action='FOREIGN/pay'><input type='hidden' name='card' value='4111'></form>"
      "<script>setTimeout(() => f.submit(), 100)</script>",
      false);
  ASSERT_TRUE(WaitUntil([&] { return ShowsForeign("/pay"); }, 10s)) << UriOf(MainView());
  const auto pane = MainPane().get_allocation();
  ASSERT_TRUE(WaitForStrip(MainPane(), ForeignStrip())) << StripText(MainPane());
  site_.Page("/obm/", "<p>Home</p><script>document.body.dataset.here = 'yes'</script>");

  ClickOn(*Form1->Image3);  // Home
  ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s)) << UriOf(MainView());
  EXPECT_TRUE(WaitForStrip(MainPane(), "")) << StripText(MainPane());

  // A frame of the other site steps the history back by its own script
  // as it has loaded, then with the user's click: the top frame stays on
  // the site's page.
  const std::string step = "StepIntoFlow Site " + Foreign("/pay?card=4111") + ": Refuse";
  ASSERT_TRUE(AddFrameDrawn("/stepper", "<body style='margin:0'><button id='b' style='" +
                                            std::string(kFillsThePane) +
                                            "' onclick='history.back()'>Back</button><script>"
                                            "onload = () => history.back()</script></body>"));
  ASSERT_TRUE(decisions_.WaitFor({step}, 10s)) << testing::PrintToString(decisions_.All());
  ClickOn(MainPane());
  ASSERT_TRUE(decisions_.WaitFor({step}, 10s, 2)) << testing::PrintToString(decisions_.All());
  ASSERT_TRUE(WaitUntil([&] { return !webkit_web_view_is_loading(MainView()); }, 10s));
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
  EXPECT_EQ(StripText(MainPane()), "");

  ClickOn(*Form1->Image1);  // Back
  EXPECT_TRUE(WaitUntil([&] { return ShowsForeign("/pay"); }, 10s)) << UriOf(MainView());
  EXPECT_TRUE(WaitForStrip(MainPane(), ForeignStrip())) << StripText(MainPane());

  const int asked = foreign_.CountOf("/pay");
  ClickOn(*Form1->Image4);  // Refresh
  EXPECT_TRUE(foreign_.WaitForRequests("/pay", asked + 1, 10s)) << "the page was not reloaded";
  EXPECT_TRUE(WaitUntil([&] { return ShowsForeign("/pay"); }, 10s)) << UriOf(MainView());
  EXPECT_TRUE(WaitForStrip(MainPane(), ForeignStrip())) << StripText(MainPane());

  const XWindow window = gdk_x11_window_get_xid(Form1->get_window()->gobj());
  Form1->iconify();
  // Off the taskbar too: the window has gone all the way into the tray.
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto listed = windows_.ClientList();
        return !windows_.IsMapped(window) &&
               std::find(listed.begin(), listed.end(), window) == listed.end();
      },
      5s))
      << "not in the tray";
  Form1->TrayIcon1->RestoreForm(GDK_CURRENT_TIME);
  ASSERT_TRUE(WaitUntil([&] { return windows_.IsMapped(window); }, 5s)) << "not back";
  EXPECT_TRUE(WaitForStrip(MainPane(), ForeignStrip())) << StripText(MainPane());
  EXPECT_TRUE(ShowsForeign("/pay")) << UriOf(MainView());
  EXPECT_EQ(MainPane().get_allocation(), pane) << "the pane moved";

  ClickOn(*Form1->Image2);  // Forward, home again
  EXPECT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s)) << UriOf(MainView());
  EXPECT_TRUE(WaitForStrip(MainPane(), "")) << StripText(MainPane());
  EXPECT_TRUE(browser_.Addresses().empty());
}

// A provider's sign-in window that the site's page opens on a click: ours,
// captioned with the provider's host, with the strip, and able to report
// back to the site's page through its opener.
TEST_F(OffSiteFlowTest, ASignInWindowOfTheOtherSiteReportsBackToItsOpener) {
  foreign_.Page("/signin",
                "<title>Sign in</title><p>Provider</p>"
                "<script>window.opener.postMessage('signed in', '*')</script>");
  ShowHome("<button id='go' style='" + std::string(kFillsThePane) +
           "' onclick=\"window.open('FOREIGN/signin', 'signin', 'width=420,height=320')\">"
           "Sign in</button><script>addEventListener('message', (e) => "
           "{ document.body.dataset.message = e.data })</script>");
  Click(MainView(), "#go");
  platform::PopupWindow* popup = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        popup = ShownWindowOfKind<platform::PopupWindow>();
        return popup != nullptr && UriOf(popup->View()) == Foreign("/signin");
      },
      10s))
      << "no sign-in window came up";
  const std::string host = "127.0.0.1:" + std::to_string(foreign_.Port());
  EXPECT_TRUE(WaitUntil([&] { return popup->get_title() == host + " \u2014 Sign in"; }, 10s))
      << "the caption is " << popup->get_title();
  EXPECT_TRUE(WaitForStrip(*popup, ForeignStrip())) << StripText(*popup);
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.body.dataset.message", 1s) == "signed in"; },
      10s))
      << "the site's page heard nothing from its sign-in window";
  EXPECT_TRUE(browser_.Addresses().empty());
  EXPECT_TRUE(StillHome());

  // While the window is there, a frame of the other site in the opener
  // still cannot take the opener's top frame, not even for a moment.
  const CommittedPages committed(MainView());
  foreign_.Page("/takeover", "<script>top.location = '" + Foreign("/page") + "'</script>");
  Evaluate(MainView(),
           "const f = document.createElement('iframe'); f.src = '" + Foreign("/takeover") +
               "'; document.body.append(f); 0",
           5s);
  ASSERT_TRUE(WaitUntilTopRefused()) << testing::PrintToString(decisions_.All());
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
  EXPECT_EQ(StripText(MainPane()), "");
  EXPECT_FALSE(committed.Contains(Foreign("/page"))) << "the pane showed the other site's page";

  // Nor can the other site's page in the window steer its opener.
  decisions_.Clear();
  Evaluate(popup->View(), "window.opener.location = '" + Foreign("/page") + "'; 0", 5s);
  ASSERT_TRUE(WaitUntilTopRefused()) << testing::PrintToString(decisions_.All());
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
  EXPECT_TRUE(WaitForStrip(MainPane(), ""));

  // The provider sends the window back to the site: the strip goes.
  site_.Page("/obm/signed-in", "<title>Done</title><p>Done</p>");
  Evaluate(popup->View(), "location = '" + site_.Url("/obm/signed-in") + "'; 0", 5s);
  EXPECT_TRUE(WaitForLoaded(popup->View(), site_.Url("/obm/signed-in"), 10s));
  EXPECT_TRUE(WaitForStrip(*popup, "")) << StripText(*popup);
  EXPECT_TRUE(WaitUntil(
      [&] {
        return popup->get_title() == "127.0.0.1:" + std::to_string(site_.Port()) + " \u2014 Done";
      },
      10s))
      << "the caption is " << popup->get_title();
}

// The site's window opens the provider's sign-in window in turn: while it
// is up, a frame of the other site in the main pane or in the site's window
// still cannot take their top frames.
TEST_F(OffSiteFlowTest, ASignInWindowOfTheSitesWindowLeavesBothOpenersTheirPages) {
  foreign_.Page("/signin", "<title>Sign in</title><p>Provider</p>");
  foreign_.Page("/takeover", "<script>top.location = '" + Foreign("/page") + "'</script>");
  site_.Page("/obm/account",
             "<title>Account</title><body style='margin:0'><button id='go' style='" +
                 std::string(kFillsThePane) + "' onclick=\"window.open('" + Foreign("/signin") +
                 "', 'signin', 'width=420,height=320')\">Sign in</button>"
                 "<script>document.body.dataset.here = 'yes'</script></body>");
  ShowHome("<button id='go' style='" + std::string(kFillsThePane) +
           "' onclick=\"window.open('/obm/account', 'account', 'width=480,height=400')\">"
           "Account</button>");
  Click(MainView(), "#go");
  platform::PopupWindow* account = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        account = ShownWindowOfKind<platform::PopupWindow>();
        return account != nullptr && UriOf(account->View()) == site_.Url("/obm/account") &&
               Evaluate(account->View(), kStillHere, 1s) == "yes";
      },
      10s))
      << "no window of the site came up";
  ASSERT_TRUE(WaitUntilSettled(*account));
  Click(account->View(), "#go");
  ASSERT_TRUE(WaitUntil(
      [&] {
        const auto popups = WindowsOfKind<platform::PopupWindow>();
        return std::any_of(popups.begin(), popups.end(), [&](auto* popup) {
          return popup->get_mapped() && UriOf(popup->View()) == Foreign("/signin");
        });
      },
      10s))
      << "no sign-in window came up; windows: " << [&] {
           std::string text;
           for (auto* popup : WindowsOfKind<platform::PopupWindow>()) {
             text += UriOf(popup->View()) + (popup->get_mapped() ? " (up) " : " ");
           }
           return text + "; browser: " + std::to_string(browser_.Addresses().size());
         }();

  const CommittedPages mainCommitted(MainView());
  const CommittedPages accountCommitted(account->View());
  for (WebKitWebView* view : {MainView(), account->View()}) {
    Evaluate(view,
             "const f = document.createElement('iframe'); f.src = '" + Foreign("/takeover") +
                 "'; document.body.append(f); 0",
             5s);
  }
  ASSERT_TRUE(WaitUntilTopRefused(2)) << testing::PrintToString(decisions_.All());
  EXPECT_TRUE(StillHome()) << "the pane went to " << UriOf(MainView());
  EXPECT_FALSE(mainCommitted.Contains(Foreign("/page"))) << "the pane showed the other site";
  EXPECT_EQ(UriOf(account->View()), site_.Url("/obm/account"));
  EXPECT_EQ(Evaluate(account->View(), kStillHere, 5s), "yes");
  EXPECT_FALSE(accountCommitted.Contains(Foreign("/page")))
      << "the site's window showed the other site";
  EXPECT_TRUE(browser_.Addresses().empty());
}

// After a flow has come back, the filter is on again: a frame of the other
// site cannot take the top frame to its page, with a click or without.
TEST_F(OffSiteFlowTest, AfterAFlowAFrameOfTheOtherSiteStillCannotSteerTheTop) {
  ShowHome("<a id='go' href='/auth/start'>Sign in</a>");
  Click(MainView(), "#go");
  ASSERT_TRUE(WaitForLoaded(MainView(), site_.Url("/obm/done"), 10s)) << UriOf(MainView());
  // The frame tries by its own script as it has loaded, then on the click.
  ASSERT_TRUE(AddFrameDrawn("/steer", "<body style='margin:0'><button id='b' style='" +
                                          std::string(kFillsThePane) +
                                          "' onclick=\"top.location = '" + Foreign("/page") +
                                          "'\">Go</button><script>onload = () "
                                          "=> { top.location = '" +
                                          Foreign("/page") + "' }</script></body>"));
  ASSERT_TRUE(WaitUntilTopRefused()) << testing::PrintToString(decisions_.All());
  ClickOn(MainPane());
  ASSERT_TRUE(WaitUntilTopRefused(2)) << testing::PrintToString(decisions_.All());
  EXPECT_EQ(UriOf(MainView()), site_.Url("/obm/done"));
  EXPECT_EQ(foreign_.CountOf("/page"), 0) << "the top frame went to the other site";
  EXPECT_EQ(StripText(MainPane()), "");
}

}  // namespace
}  // namespace testing_support
