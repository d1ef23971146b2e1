// A page's new window opens as a plain window of the program with just that
// page, in the panes' session, and goes when the user or the page closes it.
#include "FormFixture.h"
#include "ProgramProcess.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/PopupWindow.h"

#include <gdk/gdkx.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr const char* kLogin = "login=trader-7";
constexpr const char* kPopupLogin = "popup-login=yes";
const std::string kPopupPath = "/obm/popup.htm";

enum class Opening { BlankLinkClicked, ScriptOnClick, ScriptWithoutClick };

struct PopupCase {
  const char* name;
  Opening opening;
  // The main pane's page that opens the popup.
  const char* openerPath;
  bool hasOpener;
};

// The home page logs the visitor in and offers three ways to a new window;
// the popup's page logs in a second time, tells its opener it is there, and
// can close itself.
void ServePopupSite(TestSite& site) {
  site.Handle("/obm/", [](const TestSite::Request&) {
    TestSite::Response response;
    response.body = R"html(<body style="margin:0">
      <a id="blank" href="popup.htm" target="_blank" style="display:block;padding:20px">Rates</a>
      <button id="open" onclick="window.open('popup.htm', 'rates', 'width=420,height=300')"
              style="display:block;padding:20px">Open</button>
      <script>
        window.addEventListener('message', (e) => { document.body.dataset.message = e.data; });
      </script></body>)html";
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("Set-Cookie", std::string(kLogin) + "; Path=/");
    return response;
  });
  site.Handle(kPopupPath, [](const TestSite::Request&) {
    TestSite::Response response;
    response.body = R"(<title>Rates</title><p>Rates</p><script>
      if (window.opener) window.opener.postMessage('popup ready', '*');
      </script>)";
    response.headers.emplace_back("Cache-Control", "no-store");
    response.headers.emplace_back("Set-Cookie", std::string(kPopupLogin) + "; Path=/");
    return response;
  });
  // Opens a window by itself once loaded, with no click to allow it, until
  // the popup has logged in.
  site.Page("/obm/auto.htm", R"(<script>
      if (!document.cookie.includes('popup-login')) setTimeout(() => window.open('popup.htm'), 50);
      window.addEventListener('message', (e) => { document.body.dataset.message = e.data; });
      </script>)");
  site.Page("/obm/1.htm", "<p>Lower</p>");
}

class PopupTest : public FormFixture, public ::testing::WithParamInterface<PopupCase> {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    ServePopupSite(site_);
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  void Open(Opening opening) {
    switch (opening) {
      case Opening::BlankLinkClicked:
        ClickElement("#blank");
        break;
      case Opening::ScriptOnClick:
        ClickElement("#open");
        break;
      case Opening::ScriptWithoutClick:
        webkit_web_view_load_uri(MainView(), site_.Url("/obm/auto.htm").c_str());
        break;
    }
  }

  void ClickElement(const char* selector) {
    const auto place = ScreenCentreOfElement(MainView(), selector);
    ASSERT_TRUE(place.has_value()) << selector;
    input_.Click(place->first, place->second);
  }

  // The one popup that is up, once its page has loaded. (A popup's view
  // has the page's address while it still shows an empty first document.)
  platform::PopupWindow* WaitForPopup() {
    platform::PopupWindow* found = nullptr;
    const bool loaded = WaitUntil(
        [&] {
          for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
            auto* popup = dynamic_cast<platform::PopupWindow*>(window);
            if (popup != nullptr && popup->get_mapped() &&
                Evaluate(popup->View(), "location.href + ' ' + document.readyState", 1s) ==
                    site_.Url(kPopupPath) + " complete") {
              found = popup;
            }
          }
          return found != nullptr;
        },
        10s);
    return loaded ? found : nullptr;
  }

  std::vector<XWindow> OurClients() const { return windows_.ClientsOf(getpid()); }

  XWindow MainWindow() const { return gdk_x11_window_get_xid(Form1->get_window()->gobj()); }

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

TEST_P(PopupTest, TheNewWindowShowsJustThePageInTheSessionOfThePanes) {
  const PopupCase& popupCase = GetParam();
  Open(popupCase.opening);
  platform::PopupWindow* popup = WaitForPopup();
  ASSERT_NE(popup, nullptr) << "no popup came up";
  EXPECT_TRUE(Carries(kPopupPath, kLogin)) << "the popup's page was asked for without the login";
  EXPECT_TRUE(WaitUntil([&] { return OurClients().size() == 2; }, 5s))
      << "the popup is not a window of its own";
  EXPECT_TRUE(WaitUntil([&] { return popup->get_title() == "Rates"; }, 5s))
      << "the popup's caption does not follow its page";
  EXPECT_EQ(windows_.Title(MainWindow()), kCaption);
  const std::string opener = site_.Url(popupCase.openerPath);
  EXPECT_EQ(UriOf(MainView()), opener);
  if (popupCase.hasOpener) {
    EXPECT_TRUE(WaitUntil(
        [&] { return Evaluate(MainView(), "document.body.dataset.message", 1s) == "popup ready"; },
        5s))
        << "the popup's page did not reach its opener";
  }

  // The pictures steer the main pane only; the login made in the popup
  // counts there.
  const std::size_t before = site_.Requests().size();
  const int openerVisits = site_.CountOf(popupCase.openerPath);
  ClickOn(*Form1->Image4);
  EXPECT_TRUE(site_.WaitForRequests(popupCase.openerPath, openerVisits + 1, 10s));
  EXPECT_TRUE(Carries(popupCase.openerPath, kPopupLogin, before));
  Pump(300ms);
  EXPECT_EQ(site_.CountOf(kPopupPath), 1) << "Refresh reloaded the popup";

  const XWindow popupWindow = gdk_x11_window_get_xid(popup->get_window()->gobj());
  windows_.Close(popupWindow);
  EXPECT_TRUE(WaitUntil([&] { return OurClients().size() == 1; }, 5s)) << "the popup stayed";
  EXPECT_EQ(OurClients().front(), MainWindow());
}

INSTANTIATE_TEST_SUITE_P(
    Openings, PopupTest,
    ::testing::Values(PopupCase{"BlankLinkClicked", Opening::BlankLinkClicked, "/obm/", false},
                      PopupCase{"ScriptOnClick", Opening::ScriptOnClick, "/obm/", true},
                      PopupCase{"ScriptWithoutClick", Opening::ScriptWithoutClick, "/obm/auto.htm",
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupTest, APageThatClosesItsWindowClosesThePopup) {
  Open(Opening::ScriptOnClick);
  platform::PopupWindow* popup = WaitForPopup();
  ASSERT_NE(popup, nullptr);
  Evaluate(popup->View(), "setTimeout(() => window.close(), 10); 0", 5s);
  EXPECT_TRUE(WaitUntil([&] { return OurClients().size() == 1; }, 5s)) << "the popup stayed";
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

}  // namespace
}  // namespace testing_support
