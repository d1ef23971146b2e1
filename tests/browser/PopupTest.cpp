// A page's new window opens as a plain window of the program with just that
// page, in the panes' session, and goes when the user or the page closes it.
#include "FormFixture.h"
#include "ProgramProcess.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "Widgets.h"
#include "platform/browser/panes/PopupWindow.h"
#include "platform/downloads/DownloadWindow.h"

#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtkmm/label.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/searchentry.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace testing_support {
namespace {

// Carries looks for these pairs as plain substrings of a request's Cookie header, so neither may
// occur inside the other. Attributes such as Path are added where the cookie is set, since a
// browser does not send them back.
constexpr const char* kLogin = "login=trader-7";
constexpr const char* kPopupLogin = "popup-login=yes";
// The home page names this page by the relative address popup.htm, which resolves against /obm/ to
// this path.
const std::string kPopupPath = "/obm/popup.htm";

enum class Opening {
  BlankLinkClicked,
  ScriptOnClick,
  ScriptWithoutSize,
  ContextMenu,
};

struct PopupCase {
  const char* name;
  Opening opening;
  // The main pane's page that opens the popup.
  const char* openerPath;
  // Whether the popup's page has a window.opener. A link with target="_blank" gives none unless it
  // asks for one, while window.open hands it over.
  bool hasOpener;
};

// The home page logs the visitor in and offers three ways to a new window;
// the popup's page logs in a second time, tells its opener it is there, and
// can close itself.
void ServePopupSite(TestSite& site) {
  // The cookie's Path=/ makes it go with requests for the whole site, the popup's page included.
  // The message listener keeps what it hears on the body element, where a test can read it by
  // script until the page is loaded again.
  site.Handle("/obm/", [](const TestSite::Request&) {
    TestSite::Response response;
    response.body = R"html(<body style="margin:0">
      <a id="blank" href="popup.htm" target="_blank" style="display:block;padding:20px">Rates</a>
      <button id="open" onclick="window.open('popup.htm', 'rates', 'width=420,height=300')"
              style="display:block;padding:20px">Open</button>
      <button id="plain" onclick="window.open('popup.htm', 'plain')"
              style="display:block;padding:20px">Plain</button>
      <a id="file" href="/files/report.bin" target="_blank"
         style="display:block;padding:20px">Report</a>
      <script>
        window.addEventListener('message', (e) => { document.body.dataset.message = e.data; });
      </script></body>)html";
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("Set-Cookie", std::string(kLogin) + "; Path=/");
    return response;
  });
  site.Handle(kPopupPath, [](const TestSite::Request&) {
    TestSite::Response response;
    // The opener is null when the page came from the blank link; without the check the script
    // would throw there.
    response.body = R"(<title>Rates</title><p>Rates</p><script>
      if (window.opener) window.opener.postMessage('popup ready', '*');
      </script>)";
    // Not stored, so that another load has to reach the site and is counted. A page taken from the
    // cache would make a reload look as if it had not happened.
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("Set-Cookie", std::string(kPopupLogin) + "; Path=/");
    return response;
  });
  site.Page("/obm/1.htm", "<p>Lower</p>");
  site.Handle("/files/report.bin", [](const TestSite::Request&) {
    TestSite::Response response;
    response.contentType = "application/octet-stream";
    response.body = std::string(2048, 'x');
    return response;
  });
}

// The tests' common ground: the site's pages, real clicks on the main pane, and two views of the
// windows. AnyPopup asks the toolkit, which lists hidden windows too; OurClients asks by process
// for the windows known outside it.
class PopupTest : public FormFixture {
 protected:
  // The site has its pages before the form is shown, so the panes' first requests find them.
  // Waiting for both panes keeps these first loads out of the counts that the tests take later.
  void SetUp() override {
    FormFixture::SetUp();
    ServePopupSite(site_);
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  // A fatal assertion in the helpers below leaves just the helper, not the test. A click that
  // failed therefore shows up again in the caller, as a popup that does not come.
  void Open(Opening opening) {
    switch (opening) {
      case Opening::BlankLinkClicked:
        ClickElement("#blank");
        break;
      case Opening::ScriptOnClick:
        ClickElement("#open");
        break;
      case Opening::ScriptWithoutSize:
        ClickElement("#plain");
        break;
      case Opening::ContextMenu:
        ClickElement("#blank", 3);
        ChooseMenuItem("Open Link in New Window");
        break;
    }
  }

  // Clicks the item of the menu that is up, as the user picks it.
  void ChooseMenuItem(const std::string& label) {
    Gtk::MenuItem* item = nullptr;
    // The lambda assigns as it polls, so item holds the menu item found by the last, successful
    // try.
    ASSERT_TRUE(WaitUntil([&] { return (item = ShownMenuItem(label)) != nullptr; }, 5s))
        << "no menu with " << label;
    // Placed and drawn. The click's move onto the item lets the menu take
    // the click, however soon after it opened.
    ASSERT_TRUE(WaitUntilDrawn(*item)) << "the menu was not drawn";
    const auto [x, y] = ScreenCentreOf(GTK_WIDGET(item->gobj()));
    input_.Click(x, y);
  }

  // The element's place is worked out anew for each click, since the window or the page may have
  // moved since the last one. Button 3 is the right button, which opens the context menu.
  void ClickElement(const char* selector, unsigned int button = 1) {
    const auto place = ScreenCentreOfElement(MainView(), selector);
    ASSERT_TRUE(place.has_value()) << selector;
    input_.Click(place->first, place->second, button);
  }

  // Gives a text in every case, so that a test can poll it and also print it when the wait runs
  // out. Windows without rows are passed over.
  static std::string DownloadResult() {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      auto* downloads = dynamic_cast<platform::DownloadWindow*>(window);
      if (downloads != nullptr && !downloads->Rows().empty()) {
        return downloads->Rows().front()->Result();
      }
    }
    return "no download shown";
  }

  bool AnyPopup() const {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      if (dynamic_cast<platform::PopupWindow*>(window) != nullptr) {
        return true;
      }
    }
    return false;
  }

  // Waits for the popup's address and not for just any popup, so the view is already on the right
  // page when a test gets it.
  platform::PopupWindow* WaitForPopup() const { return WaitForPopupShowing(site_.Url(kPopupPath)); }

  std::vector<XWindow> OurClients() const { return windows_.ClientsOf(getpid()); }

  XWindow MainWindow() const { return gdk_x11_window_get_xid(Form1->get_window()->gobj()); }

  // Looks at the requests from index from onward: with 5 recorded before a click, from = 5 starts
  // at the sixth. The cookie is searched for within the header because one header can hold several
  // pairs, as in "login=trader-7; popup-login=yes".
  bool Carries(const std::string& path, const std::string& cookie, std::size_t from = 0) const {
    const auto& requests = site_.Requests();
    for (std::size_t i = from; i < requests.size(); ++i) {
      if (requests[i].path == path && requests[i].cookie.find(cookie) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  TestSite site_;
};

class PopupOpeningTest : public PopupTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupOpeningTest, TheNewWindowShowsJustThePageInTheSessionOfThePanes) {
  const PopupCase& popupCase = GetParam();
  Open(popupCase.opening);
  platform::PopupWindow* popup = WaitForPopup();
  ASSERT_NE(popup, nullptr) << "no popup came up";
  EXPECT_TRUE(Carries(kPopupPath, kLogin)) << "the popup's page was asked for without the login";
  // Two windows: the main one and the popup.
  EXPECT_TRUE(WaitUntil([&] { return OurClients().size() == 2; }, 5s))
      << "the popup is not a window of its own";
  // The host it comes from, then the page's title.
  const std::string caption = "127.0.0.1:" + std::to_string(site_.Port()) + " \u2014 Rates";
  // The title is known once the page has been read, which can be after the window came up, so the
  // caption is polled.
  EXPECT_TRUE(WaitUntil([&] { return popup->get_title() == caption; }, 5s))
      << "the popup's caption is " << popup->get_title().raw();
  EXPECT_EQ(windows_.Title(MainWindow()), kCaption);
  const std::string opener = site_.Url(popupCase.openerPath);
  EXPECT_EQ(UriOf(MainView()), opener);
  // postMessage delivers later, not during the call, so the opener's page is asked repeatedly.
  // This has to come before the refresh below, which replaces that page and the message kept in
  // it.
  if (popupCase.hasOpener) {
    EXPECT_TRUE(WaitUntil(
        [&] { return Evaluate(MainView(), "document.body.dataset.message", 1s) == "popup ready"; },
        5s))
        << "the popup's page did not reach its opener";
  }

  // The pictures steer the main pane only; the login made in the popup
  // counts there.
  const std::size_t before = site_.Requests().size();
  // WaitForRequests takes a total, not an increase: after one visit it is asked for 2. The count
  // is therefore read before the click.
  const int openerVisits = site_.CountOf(popupCase.openerPath);
  ClickOn(*Form1->Image4);
  EXPECT_TRUE(site_.WaitForRequests(popupCase.openerPath, openerVisits + 1, 10s));
  // Searching from before leaves out the home page's earlier requests, so it is the refreshed page
  // that must carry the popup's cookie.
  EXPECT_TRUE(Carries(popupCase.openerPath, kPopupLogin, before));
  // The click was handled by then: a view asked to load again has a load
  // under way at once.
  EXPECT_FALSE(webkit_web_view_is_loading(popup->View())) << "Refresh reloaded the popup";
  EXPECT_EQ(site_.CountOf(kPopupPath), 1) << "Refresh reloaded the popup";

  const XWindow popupWindow = gdk_x11_window_get_xid(popup->get_window()->gobj());
  windows_.Close(popupWindow);
  EXPECT_TRUE(WaitUntil([&] { return OurClients().size() == 1; }, 5s)) << "the popup stayed";
  EXPECT_EQ(OurClients().front(), MainWindow());
}

// The last argument makes the case's name the test's suffix. The test library wants these names
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Openings, PopupOpeningTest,
    ::testing::Values(PopupCase{"BlankLinkClicked", Opening::BlankLinkClicked, "/obm/", false},
                      PopupCase{"ScriptOnClick", Opening::ScriptOnClick, "/obm/", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupTest, CtrlFFindsInThePopupsPageAndTheZoomIsKeptForTheNextPopup) {
  Open(Opening::ScriptOnClick);
  platform::PopupWindow* popup = WaitForPopup();
  ASSERT_NE(popup, nullptr);
  // The place of the text is measured on the screen next; a window still being moved or sized
  // would leave the click beside it.
  ASSERT_TRUE(WaitUntilSettled(*popup));
  const auto text = ScreenCentreOfElement(popup->View(), "p");
  ASSERT_TRUE(text.has_value());
  input_.Click(text->first, text->second);
  ASSERT_TRUE(WaitUntil([&] { return gtk_widget_has_focus(GTK_WIDGET(popup->View())); }, 2s));
  // Taken before the find field appears, to show below that opening and closing it does not resize
  // the window.
  const int width = popup->get_width(), height = popup->get_height();

  input_.Key("f", XK_Control_L);
  auto* field = FindWidget<Gtk::SearchEntry>(*popup);
  ASSERT_NE(field, nullptr) << "the popup has no find field";
  ASSERT_TRUE(WaitUntil([&] { return field->is_visible() && field->has_focus(); }, 2s));
  // The search starts at the field's parent, so it finds the label beside the field and not one
  // elsewhere in the popup.
  auto* count = FindWidget<Gtk::Label>(*field->get_parent());
  ASSERT_NE(count, nullptr);
  for (const char* key : {"r", "a", "t", "e", "s"}) {
    input_.Key(key);
  }
  // "rates" finds "Rates", so case is ignored. The word is also the page's title, but the count is
  // 1 because just the paragraph is searched.
  EXPECT_TRUE(WaitUntil([&] { return count->get_text() == "1 of 1"; }, 5s)) << count->get_text();
  input_.Key("Escape");
  EXPECT_TRUE(WaitUntil([&] { return !field->is_visible(); }, 2s));
  EXPECT_EQ(popup->get_width(), width);
  EXPECT_EQ(popup->get_height(), height);

  input_.Key("plus", XK_Control_L);
  // One step takes the zoom from 1.0 to 1.1; the limit of 1.05 lies between them and leaves room
  // for rounding.
  EXPECT_TRUE(WaitUntil([&] { return webkit_web_view_get_zoom_level(popup->View()) > 1.05; }, 2s));
  windows_.Close(gdk_x11_window_get_xid(popup->get_window()->gobj()));
  // The first popup must be gone before the next click. The page opens its window under the name
  // 'rates', and a window of that name still open would be used again, with its zoom, proving
  // nothing about a new one.
  ASSERT_TRUE(WaitUntil([&] { return !AnyPopup(); }, 5s));
  Open(Opening::ScriptOnClick);
  popup = WaitForPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_NEAR(webkit_web_view_get_zoom_level(popup->View()), 1.1, 0.001);
  EXPECT_NEAR(webkit_web_view_get_zoom_level(MainView()), 1.0, 0.001) << "the pane took it";
  // The settings outlive the test: the other tests' popups open unzoomed.
  webkit_web_view_set_zoom_level(popup->View(), 1.0);
}

TEST_F(PopupTest, APageThatClosesItsWindowClosesThePopup) {
  Open(Opening::ScriptOnClick);
  platform::PopupWindow* popup = WaitForPopup();
  ASSERT_NE(popup, nullptr);
  // The close is put off by 10 ms so that the script can return its value, 0, before the view it
  // runs in goes away.
  Evaluate(popup->View(), "setTimeout(() => window.close(), 10); 0", 5s);
  EXPECT_TRUE(WaitUntil([&] { return OurClients().size() == 1; }, 5s)) << "the popup stayed";
  // A second stage: a window can leave the screen while its object lives on, and the toolkit's
  // list still holds it then.
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
          if (dynamic_cast<platform::PopupWindow*>(window) != nullptr) {
            return false;
          }
        }
        return true;
      },
      5s))
      << "the popup's window was hidden but not destroyed";
  EXPECT_EQ(UriOf(MainView()), HomeUrl);
}

struct SizeCase {
  const char* name;
  Opening opening;
  // Nothing: the main pane's size.
  std::optional<std::pair<int, int>> size;
};

class PopupSizeTest : public PopupTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(PopupSizeTest, ThePopupOpensAtItsSizeOnTheScreenNearTheMainWindow) {
  const auto& [name, opening, asked] = GetParam();
  int paneWidth = 0, paneHeight = 0;
  Form1->CppWebBrowser1->get_size_request(paneWidth, paneHeight);
  // ScriptWithSize expects 420 by 300, as its window.open asks; the other cases expect the size
  // requested for the main pane.
  const auto size = asked.value_or(std::pair{paneWidth, paneHeight});
  Open(opening);
  platform::PopupWindow* popup = WaitForPopup();
  ASSERT_NE(popup, nullptr) << "no popup came up";
  ASSERT_TRUE(WaitUntilSettled(*popup));
  EXPECT_EQ(popup->get_width(), size.first);
  EXPECT_EQ(popup->get_height(), size.second);
  const auto frame = windows_.Frame(gdk_x11_window_get_xid(popup->get_window()->gobj()));
  const auto main = windows_.Frame(MainWindow());
  const auto screen = popup->get_screen();
  EXPECT_GE(frame.x, 0);
  EXPECT_GE(frame.y, 0);
  // With the two checks above, the whole frame must be on the screen: a frame 420 wide on a screen
  // 1280 wide may have x from 0 to 860.
  EXPECT_LE(frame.x + frame.width, screen->get_width());
  EXPECT_LE(frame.y + frame.height, screen->get_height());
  // Near means at most 100 pixels either way: with the main window at x = 300, the popup may be at
  // 200 to 400.
  EXPECT_LE(std::abs(frame.x - main.x), 100) << "far from the main window";
  EXPECT_LE(std::abs(frame.y - main.y), 100) << "far from the main window";
}

INSTANTIATE_TEST_SUITE_P(
    Openings, PopupSizeTest,
    ::testing::Values(SizeCase{"BlankLink", Opening::BlankLinkClicked, std::nullopt},
                      SizeCase{"ContextMenu", Opening::ContextMenu, std::nullopt},
                      SizeCase{"ScriptWithoutSize", Opening::ScriptWithoutSize, std::nullopt},
                      SizeCase{"ScriptWithSize", Opening::ScriptOnClick, std::pair{420, 300}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupTest, ABlankLinkToAFileDownloadsItAndLeavesNoWindow) {
  ClickElement("#file");
  // Just the start is compared, since the path of the saved file follows it.
  ASSERT_TRUE(WaitUntil([&] { return DownloadResult().starts_with("Saved to "); }, 10s))
      << "the file was not saved: " << DownloadResult();

  // Asked after the save, so that it cannot hold merely because the click has not yet had any
  // effect.
  EXPECT_TRUE(WaitUntil([&] { return !AnyPopup(); }, 5s)) << "the popup stayed";
  // The window manager lets go of the popup's window a moment after it
  // went; one of ours that stays, stays.
  const auto onlyOurs = [&] {
    // Fetched once per try: OurClients returns a new list at each call, and begin and end must
    // come from the same one.
    const auto clients = OurClients();
    return std::all_of(clients.begin(), clients.end(), [&](XWindow client) {
      return client == MainWindow() || windows_.Title(client) == "Downloads";
    });
  };
  // The lambda that lists the titles runs when the check fails, so it names the windows there at
  // that moment.
  EXPECT_TRUE(WaitUntil(onlyOurs, 5s)) << "a window was left: " << [&] {
    std::string titles;
    for (XWindow client : OurClients()) {
      titles += "\"" + windows_.Title(client) + "\" ";
    }
    return titles;
  }();
}

TEST_F(PopupTest, TheMainWindowsKeysReloadAndZoomThePopupsPage) {
  Open(Opening::BlankLinkClicked);
  platform::PopupWindow* popup = WaitForPopup();
  ASSERT_NE(popup, nullptr);
  // Keys go to the active window; pressed earlier, they could reach the main window and act on its
  // pane.
  ASSERT_TRUE(WaitUntil([&] { return popup->is_active(); }, 5s));
  const int homeVisits = site_.CountOf("/obm/");
  input_.Key("equal", XK_Control_L);
  EXPECT_TRUE(WaitUntil([&] { return webkit_web_view_get_zoom_level(popup->View()) > 1.0; }, 5s));
  input_.Key("0", XK_Control_L);
  // Besides the check itself, this leaves the kept zoom at 1.0 for popups opened by later tests.
  EXPECT_TRUE(WaitUntil([&] { return webkit_web_view_get_zoom_level(popup->View()) == 1.0; }, 5s));
  input_.Key("F5");
  // Totals again: the first load is 1, F5 makes 2 and Ctrl+R makes 3. Waiting for the second
  // request before the next key keeps the two reloads apart.
  EXPECT_TRUE(site_.WaitForRequests(kPopupPath, 2, 10s)) << "F5 did not reload the popup";
  input_.Key("r", XK_Control_L);
  EXPECT_TRUE(site_.WaitForRequests(kPopupPath, 3, 10s)) << "Ctrl+R did not reload the popup";
  EXPECT_EQ(site_.CountOf("/obm/"), homeVisits) << "the main pane was reloaded";
  EXPECT_EQ(webkit_web_view_get_zoom_level(MainView()), 1.0);
}

}  // namespace
}  // namespace testing_support
