// Desktop notifications from the site: a page of the site may show them
// without a question, in either pane and in a popup, and they reach the
// desktop's notification service with the program's name and icon; a frame
// or a page of another site is refused. A click on one brings the window
// back from the tray, and a popup's above it, and reaches the page; a tag
// replaces, close() closes, and a page or window that goes takes its
// notifications along. Without a service nothing changes for the page.
#include "FormFixture.h"
#include "NotificationServer.h"
#include "ProgramInfo.h"
#include "SessionBus.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"
#include "platform/browser/panes/PopupWindow.h"
#include "platform/browser/site/ProgramAsks.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtkmm/icontheme.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace testing_support {
namespace {

// Every page of the sites here can show notifications through notify() and
// keeps what they and the permission told it in window.events.
constexpr const char* kPageScript = R"(<script>
window.events = [];
window.notifications = {};
function notify(title, options) {
  const notification = new Notification(title, options);
  for (const type of ['show', 'click', 'close', 'error']) {
    notification.addEventListener(type, () => events.push(type + ' ' + title));
  }
  notifications[title] = notification;
}
function ask() {
  Notification.requestPermission().then((told) => events.push('told ' + told));
}
</script>)";

// The script goes ahead of the body, so that events and notify() exist before anything in the page
// can use them. OpenPopup() also takes notify() as the sign that the popup shows this page.
std::string PageWith(const std::string& body) { return kPageScript + body; }

// A frame's page: a press anywhere in it asks for the permission and then
// tries to notify; its parent hears what came of it.
const std::string kFramePage = R"html(<body style="margin: 0; height: 100vh">
<script>
function tryIt() {
  // Whether the press made the user's activation that a request needs.
  const active = navigator.userActivation.isActive ? ' after a press' : ' without a press';
  Notification.requestPermission().then((told) => {
    const notification = new Notification('From the frame');
    const tell = (event) => parent.postMessage(told + ' ' + event.type + active, '*');
    notification.onshow = tell;
    notification.onerror = tell;
  });
}
document.onmousedown = tryIt;
window.onload = () => parent.postMessage('ready', '*');
</script></body>)html";

// A page of the site with the frame over all of it.
std::string FramingPage(const std::string& frameUrl) {
  // The literal is split in two so that frameUrl lands between the quotes of src. Each message of
  // the frame overwrites data-told on the body, first "ready" and later the outcome, and FrameTest
  // polls it there from outside the page.
  return R"(<body style="margin: 0">
<iframe src=")" +
         frameUrl +
         R"(" style="position: absolute; left: 0; top: 0; border: 0; width: 100%; height: 100%">
</iframe>
<script>
window.onmessage = (event) => { document.body.dataset.told = event.data; };
</script></body>)";
}

enum class Place { MainPane, LowerPane, Popup };

struct PlaceCase {
  const char* name;
  Place place;
};

struct FrameCase {
  const char* name;
  bool frameOnTheSite;
  // The frame's whole message, compared word for word: the answer to the request, the type of the
  // event that followed, and whether the press had made an activation.
  const char* told;
};

// Serves the pages and brings up the form with both panes loaded, but starts no notification
// service. NotificationTest adds one; the test without a service uses this fixture as it is.
class SitePages : public FormFixture {
 protected:
  // The pages are registered before ShowForm(), because the panes begin to load with the form. The
  // waits at the end let a test run scripts in either pane at once.
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/", PageWith("<p>Exchange</p>"));
    site_.Page("/obm/1.htm", PageWith("<p>Lower</p>"));
    site_.Page("/obm/rates.htm", PageWith("<p>Rates</p>"));
    site_.Page("/obm/popup.htm", PageWith("<p>Popup</p>"));
    site_.Page("/obm/frame.htm", kFramePage);
    other_.Page("/frame.htm", kFramePage);
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
  }

  // For failure messages: a page that cannot be asked gives "no events" rather than failing a
  // second time.
  static std::string Events(WebKitWebView* view) {
    return Evaluate(view, "events.join(', ')", 1s).value_or("no events");
  }
  // Looks for the event in the JSON text with its quotes, so that only a whole entry matches:
  // "show Order" is not found in ["show Order filled"]. A page that does not answer counts as not
  // yet, and is asked again until the 10 seconds are up.
  static bool WaitForEvent(WebKitWebView* view, const std::string& event) {
    return WaitUntil(
        [&] {
          const auto events = Evaluate(view, "JSON.stringify(events)", 1s);
          return events && events->find('"' + event + '"') != std::string::npos;
        },
        10s);
  }
  // The added 0 gives the script a plain value to end on, since notify() and ask() return nothing;
  // a missing value then means that the script failed. The assertion leaves only this helper: the
  // calling test is marked as failed but goes on.
  static void Run(WebKitWebView* view, const std::string& script) {
    ASSERT_TRUE(Evaluate(view, script + "; 0", 5s).has_value()) << script;
  }

  // Returns null when no popup with its page has come up within 10 seconds, so callers check
  // before using it. The button covers the whole pane, so a click at any point of it will do, and
  // it removes itself to leave the page as it was.
  platform::PopupWindow* OpenPopup() {
    // A window opens for the user's click on the site's page, and only then.
    Run(MainView(),
        "{ const opener = document.createElement('button'); opener.style = "
        "'position:fixed;left:0;top:0;width:100%;height:100%'; opener.onclick = () => { "
        "window.open('/obm/popup.htm'); opener.remove() }; document.body.append(opener) }");
    ClickOn(*Form1->CppWebBrowser1);
    platform::PopupWindow* found = nullptr;
    const bool opened = WaitUntil(
        [&] {
          // A mapped window is not enough: an empty document also reports "complete", but has no
          // notify() and gives "complete undefined". Only the loaded popup page gives "complete
          // function".
          for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
            auto* popup = dynamic_cast<platform::PopupWindow*>(window);
            if (popup != nullptr && popup->get_mapped() &&
                Evaluate(popup->View(), "document.readyState + ' ' + typeof notify", 1s) ==
                    "complete function") {
              found = popup;
            }
          }
          return found != nullptr;
        },
        10s);
    return opened ? found : nullptr;
  }

  // Needs a living Form1 whose window is realized, so it cannot be used after the window has been
  // closed for good.
  XWindow MainWindow() const { return gdk_x11_window_get_xid(Form1->get_window()->gobj()); }

  // The top of the window manager's stack, the tray's dock left out.
  std::optional<XWindow> TopWindow() const {
    Display* display = windows_.Connection();
    const unsigned long dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    const auto stack =
        windows_.Property(DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING", 0);
    // The window manager lists the stack from bottom to top, so the search runs from the end. A
    // window that states no type has an empty list here and counts as an ordinary one.
    for (auto window = stack.rbegin(); window != stack.rend(); ++window) {
      const auto types = windows_.Property(*window, "_NET_WM_WINDOW_TYPE", 0);
      if (std::find(types.begin(), types.end(), dock) == types.end()) {
        return *window;
      }
    }
    return std::nullopt;
  }
  // All four must hold at once: a window can be mapped but covered, or on top without being the
  // active one. The window manager brings these about one after another, so callers poll this.
  bool IsRestored(XWindow window) const {
    const auto listed = windows_.ClientList();
    return std::find(listed.begin(), listed.end(), window) != listed.end() &&
           windows_.IsMapped(window) && windows_.ActiveWindow() == window && TopWindow() == window;
  }
  // Tells the tray from plain minimising: a minimised window is unmapped too, but stays in the
  // window manager's list of clients.
  bool IsWithdrawn(XWindow window) const {
    const auto listed = windows_.ClientList();
    return std::find(listed.begin(), listed.end(), window) == listed.end() &&
           !windows_.IsMapped(window);
  }

  TestSite site_;
  // Another site, on another origin of the loopback address.
  TestSite other_{0};
};

class NotificationTest : public SitePages {
 protected:
  // The service is up before the form, so that the program finds it from its first notification
  // on.
  void SetUp() override {
    server_.emplace();
    SitePages::SetUp();
  }
  // The reverse of SetUp(): the form goes first, while the service is still there to hear what the
  // closing program sends.
  void TearDown() override {
    SitePages::TearDown();
    server_.reset();
  }

  // Optional, so that SetUp() and TearDown() decide when the service lives, not the construction
  // of the fixture.
  std::optional<NotificationServer> server_;
};

class SitePlaceTest : public NotificationTest, public ::testing::WithParamInterface<PlaceCase> {
 protected:
  // A popup has to be opened first, so its case leaves the switch for the code below. The result
  // is null when it did not open.
  WebKitWebView* ViewOf(Place place) {
    switch (place) {
      case Place::MainPane:
        return MainView();
      case Place::LowerPane:
        return LowerView();
      case Place::Popup:
        break;
    }
    platform::PopupWindow* popup = OpenPopup();
    return popup != nullptr ? popup->View() : nullptr;
  }
};

TEST_P(SitePlaceTest, ThePageIsGrantedAndItsNotificationReachesTheDesktop) {
  WebKitWebView* view = ViewOf(GetParam().place);
  ASSERT_NE(view, nullptr) << "the popup did not open";
  EXPECT_EQ(Evaluate(view, "Notification.permission", 1s), "granted")
      << "the page of the site was not granted before it asked";
  Run(view, "ask()");
  ASSERT_TRUE(WaitForEvent(view, "told granted")) << Events(view);

  Run(view, "notify('Order filled', {body: '0.5 BTC at 41000'})");
  auto shown = server_->WaitForShowing("Order filled", 10s);
  ASSERT_TRUE(shown.has_value()) << "nothing reached the desktop; the page saw " << Events(view);
  EXPECT_EQ(shown->body, "0.5 BTC at 41000");
  EXPECT_EQ(shown->appName, program::DisplayName);
  EXPECT_EQ(shown->appIcon, program::AppId);
  EXPECT_EQ(shown->hints["desktop-entry"], program::AppId);
  EXPECT_NE(std::find(shown->actions.begin(), shown->actions.end(), "default"),
            shown->actions.end())
      << "a click on it would not be reported";
  EXPECT_TRUE(WaitForEvent(view, "show Order filled")) << Events(view);
}

INSTANTIATE_TEST_SUITE_P(Places, SitePlaceTest,
                         ::testing::Values(PlaceCase{"MainPane", Place::MainPane},
                                           PlaceCase{"LowerPane", Place::LowerPane},
                                           PlaceCase{"Popup", Place::Popup}),
                         [](const auto& info) { return std::string(info.param.name); });

struct IconCase {
  const char* name;
  // Whether the icon theme has the program's icon, as an installed
  // program's; a build run where it was built has none there.
  bool themeHasIcon;
};

// The icon of every window of the program: the one stored with it.
Glib::RefPtr<Gdk::Pixbuf> ProgramIcon() {
  // An empty list gives a null pointer, which the test asserts against before InstallIcon() saves
  // the icon.
  const auto icons = Gtk::Window::get_default_icon_list();
  return icons.empty() ? Glib::RefPtr<Gdk::Pixbuf>() : icons.front();
}

// The program's icon at its largest size, the one a notification shows
// sharpest.
Glib::RefPtr<Gdk::Pixbuf> LargestProgramIcon() {
  Glib::RefPtr<Gdk::Pixbuf> largest;
  for (const auto& icon : Gtk::Window::get_default_icon_list()) {
    // Widths alone are compared, and strictly: of icons at 16, 48 and 48 pixels, the first of 48
    // is kept.
    if (!largest || icon->get_width() > largest->get_width()) {
      largest = icon;
    }
  }
  return largest;
}

class NotificationIconTest : public NotificationTest,
                             public ::testing::WithParamInterface<IconCase> {
 protected:
  // Puts the program's icon where the icon theme finds it, for this test.
  void InstallIcon() {
    const auto theme = Gtk::IconTheme::get_default();
    // Kept before the path is changed. That it is not empty later tells TearDown() that there is
    // something to put back.
    searchPath_ = theme->get_search_path();
    // Where an installed program's icon is, in the hicolor theme.
    const auto folder = icons_.Path() / "hicolor" / "32x32" / "apps";
    std::filesystem::create_directories(folder);
    // An icon theme finds an icon by its file name without the extension, so the file must bear
    // the program's id.
    ProgramIcon()->save((folder / (std::string(program::AppId) + ".png")).string(), "png");
    theme->append_search_path(icons_.Path().string());
  }
  void TearDown() override {
    // The default icon theme is shared by the whole process, so a path left in it would give the
    // icon to the cases that follow.
    if (!searchPath_.empty()) {
      Gtk::IconTheme::get_default()->set_search_path(searchPath_);
    }
    NotificationTest::TearDown();
  }

  TempFolder icons_;
  std::vector<Glib::ustring> searchPath_;
};

TEST_P(NotificationIconTest, TheNotificationCarriesTheIconsPixelsWhereTheThemeHasNone) {
  const IconCase& icon = GetParam();
  ASSERT_TRUE(ProgramIcon());
  if (icon.themeHasIcon) {
    InstallIcon();
  }
  // Checks the ground the case stands on: on a machine whose theme already has the icon, the case
  // "NotInstalled" stops here instead of failing further down for a misleading reason.
  ASSERT_EQ(Gtk::IconTheme::get_default()->has_icon(program::AppId), icon.themeHasIcon);
  Run(MainView(), "notify('Order filled', {body: '0.5 BTC at 41000'})");
  const auto shown = server_->WaitForShowing("Order filled", 10s);
  ASSERT_TRUE(shown.has_value()) << "nothing reached the desktop";
  EXPECT_EQ(shown->appIcon, program::AppId);
  // With the icon in the theme, its name is all the desktop needs, so no pixels may come along and
  // the comparison below does not apply.
  if (icon.themeHasIcon) {
    EXPECT_FALSE(shown->image.has_value()) << "pixels sent where the theme has the icon";
    return;
  }
  ASSERT_TRUE(shown->image.has_value()) << "the desktop would show an empty icon";
  const auto& image = *shown->image;
  const auto program = LargestProgramIcon();
  EXPECT_EQ(image.width, program->get_width());
  EXPECT_EQ(image.height, program->get_height());
  EXPECT_EQ(image.rowstride, program->get_rowstride());
  EXPECT_EQ(image.hasAlpha, program->get_has_alpha());
  EXPECT_EQ(image.bitsPerSample, 8);
  EXPECT_EQ(image.channels, program->get_n_channels());
  // The bytes are compared with the padding between rows, which is why the row stride must agree
  // too. The last row carries no padding: 3 rows of 5 RGB pixels with a stride of 16 make 2 * 16 +
  // 15 = 47 bytes.
  EXPECT_EQ(image.data, std::string(reinterpret_cast<const char*>(program->get_pixels()),
                                    program->get_byte_length()))
      << "not the icon's pixels";
}

INSTANTIATE_TEST_SUITE_P(Themes, NotificationIconTest,
                         ::testing::Values(IconCase{"NotInstalled", false},
                                           IconCase{"Installed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

class FrameTest : public NotificationTest, public ::testing::WithParamInterface<FrameCase> {};

// The user's press in the frame gives it the activation a request needs, so
// that only its origin can decide.
TEST_P(FrameTest, OnlyAFrameOfTheSiteMayNotify) {
  const FrameCase& frame = GetParam();
  site_.Page("/obm/framing.htm", FramingPage(frame.frameOnTheSite ? site_.Url("/obm/frame.htm")
                                                                  : other_.Url("/frame.htm")));
  platform::program_asks::Load(MainView(), site_.Url("/obm/framing.htm"));
  ASSERT_TRUE(WaitForLoaded(MainView(), site_.Url("/obm/framing.htm"), 10s));
  ASSERT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.body.dataset.told", 1s) == "ready"; }, 10s));

  ClickOn(*Form1->CppWebBrowser1);
  EXPECT_TRUE(WaitUntil(
      [&] { return Evaluate(MainView(), "document.body.dataset.told", 1s) == frame.told; }, 10s))
      << Evaluate(MainView(), "document.body.dataset.told", 1s).value_or("nothing told");
  // The page hears of the showing from the engine, which may be before the
  // desktop's service has read the request.
  if (frame.frameOnTheSite) {
    EXPECT_TRUE(server_->WaitForShowing("From the frame", 10s).has_value())
        << "the frame of the site was told, but nothing reached the desktop";
  } else {
    EXPECT_TRUE(std::none_of(server_->Notified().begin(), server_->Notified().end(),
                             [](const auto& n) { return n.summary == "From the frame"; }))
        << "a frame of another site reached the desktop";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameTest,
    ::testing::Values(FrameCase{"OfTheSite", true, "granted show after a press"},
                      FrameCase{"OfAnotherSite", false, "denied error after a press"}),
    [](const auto& info) { return std::string(info.param.name); });

// A user who keeps the program in the tray: twice, a notification's click
// brings the window back.
TEST_F(NotificationTest, AClickBringsTheWindowBackFromTheTrayAndReachesThePage) {
  // Taken once, while the window is up. The same id must serve both rounds, so a window made anew
  // on the way back would not pass.
  const XWindow window = MainWindow();
  for (const std::string title : {"Price alert", "Order filled"}) {
    SCOPED_TRACE(title);
    Run(MainView(), "notify('" + title + "', {body: 'BTC'})");
    const auto shown = server_->WaitForShowing(title, 10s);
    ASSERT_TRUE(shown.has_value()) << Events(MainView());
    Form1->iconify();
    // The click may come only once the window is really gone; otherwise the check after it could
    // pass on a window that had not left yet.
    ASSERT_TRUE(WaitUntil([&] { return IsWithdrawn(window); }, 5s)) << "not in the tray";

    server_->Click(shown->id);
    EXPECT_TRUE(WaitUntil([&] { return IsRestored(window); }, 5s))
        << "the window is not back, on top and active";
    EXPECT_TRUE(WaitForEvent(MainView(), "click " + title)) << Events(MainView());
  }
}

TEST_F(NotificationTest, APopupsNotificationBringsThePopupAboveTheWindow) {
  platform::PopupWindow* popup = OpenPopup();
  ASSERT_NE(popup, nullptr);
  // Read while the popup is mapped, which OpenPopup() has made sure of, so its X window exists.
  const XWindow popupWindow = gdk_x11_window_get_xid(popup->get_window()->gobj());
  Run(popup->View(), "notify('Chat', {body: 'A message'})");
  const auto shown = server_->WaitForShowing("Chat", 10s);
  ASSERT_TRUE(shown.has_value()) << Events(popup->View());
  Form1->iconify();
  ASSERT_TRUE(WaitUntil([&] { return IsWithdrawn(MainWindow()); }, 5s)) << "not in the tray";

  server_->Click(shown->id);
  // Only mapped is asked of the main window: the popup has to be the active window and the top
  // one, so IsRestored() could not hold for both.
  EXPECT_TRUE(WaitUntil([&] { return windows_.IsMapped(MainWindow()); }, 5s))
      << "the window stayed in the tray";
  EXPECT_TRUE(WaitUntil([&] { return IsRestored(popupWindow); }, 5s))
      << "the popup is not on top and active";
  EXPECT_TRUE(WaitForEvent(popup->View(), "click Chat")) << Events(popup->View());
}

TEST_F(NotificationTest, ATagReplacesAndCloseCloses) {
  Run(MainView(), "notify('Order open', {tag: 'order 7'})");
  ASSERT_TRUE(server_->WaitForShowing("Order open", 10s).has_value()) << Events(MainView());
  Run(MainView(), "notify('Order filled', {tag: 'order 7'})");
  ASSERT_TRUE(server_->WaitForShowing("Order filled", 10s).has_value()) << Events(MainView());
  // No wait here: the second notification takes the place of the first, so once it shows, the
  // first must be gone already.
  EXPECT_FALSE(server_->ShowingWithSummary("Order open").has_value());
  EXPECT_TRUE(WaitForEvent(MainView(), "close Order open")) << Events(MainView());

  Run(MainView(), "notify('News', {body: 'Weekend transfers'})");
  ASSERT_TRUE(server_->WaitForShowing("News", 10s).has_value());
  // The page keeps its notifications by title, which lets a later script reach the object that an
  // earlier one made.
  Run(MainView(), "notifications['News'].close()");
  EXPECT_TRUE(WaitUntil([&] { return !server_->ShowingWithSummary("News").has_value(); }, 10s))
      << "close() did not reach the desktop";
  EXPECT_TRUE(WaitForEvent(MainView(), "close News")) << Events(MainView());
  // Three were sent, one was replaced and one closed, which leaves "Order filled" alone.
  EXPECT_EQ(server_->Showing().size(), 1U);
}

// Replaced at once, before the desktop has said which one it showed: the
// next one takes its place there, and the two never show side by side.
TEST_F(NotificationTest, ATagReplacesOneTheDesktopHasNotNamedYet) {
  Run(MainView(),
      "notify('Order open', {tag: 'order 8'}); notify('Order filled', {tag: 'order 8'})");
  ASSERT_TRUE(server_->WaitForShowing("Order filled", 10s).has_value()) << Events(MainView());
  EXPECT_FALSE(server_->ShowingWithSummary("Order open").has_value());
  EXPECT_EQ(server_->Showing().size(), 1U);
}

TEST_F(NotificationTest, AServiceClosingOneTellsThePage) {
  Run(MainView(), "notify('Expires', {})");
  const auto shown = server_->WaitForShowing("Expires", 10s);
  ASSERT_TRUE(shown.has_value());
  // The closing starts at the desktop's end here, the opposite way to the page's own close().
  server_->Dismiss(shown->id);
  EXPECT_TRUE(WaitForEvent(MainView(), "close Expires")) << Events(MainView());
}

// The three ways a page can end: its view loads another page, its popup closes, or the whole
// program's window goes.
enum class Going { PageLeft, PopupClosed, WindowClosed };

struct GoingCase {
  const char* name;
  Going going;
};

class GoingTest : public NotificationTest, public ::testing::WithParamInterface<GoingCase> {};

TEST_P(GoingTest, NotificationsGoWithTheirPage) {
  platform::PopupWindow* popup = nullptr;
  WebKitWebView* view = MainView();
  if (GetParam().going == Going::PopupClosed) {
    popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    view = popup->View();
  }
  Run(view, "notify('Signed in', {body: 'from another computer'})");
  ASSERT_TRUE(server_->WaitForShowing("Signed in", 10s).has_value()) << Events(view);
  switch (GetParam().going) {
    case Going::PageLeft:
      platform::program_asks::Load(MainView(), site_.Url("/obm/rates.htm"));
      break;
    case Going::PopupClosed:
      popup->close();
      break;
    case Going::WindowClosed:
      application_.reset();
      Form1 = nullptr;
      break;
  }
  EXPECT_TRUE(WaitUntil([&] { return server_->Showing().empty(); }, 10s))
      << "the notification stayed on the desktop";
}

INSTANTIATE_TEST_SUITE_P(Goings, GoingTest,
                         ::testing::Values(GoingCase{"PageLeft", Going::PageLeft},
                                           GoingCase{"PopupClosed", Going::PopupClosed},
                                           GoingCase{"WindowClosed", Going::WindowClosed}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the process writes to its standard error while it lives.
class StandardErrorCopy {
 public:
  // The switch is made at the descriptor, so that text written by libraries is caught as well as
  // the program's own. What was buffered before is flushed first and still goes to the old place.
  // Until Restore() runs, the text goes to the file instead of the terminal.
  StandardErrorCopy() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  // Two objects with the same descriptor and file would each close them.
  StandardErrorCopy(const StandardErrorCopy&) = delete;
  StandardErrorCopy& operator=(const StandardErrorCopy&) = delete;
  ~StandardErrorCopy() {
    Restore();
    std::fclose(file_);
  }

  // Ends the capture, so what is written afterwards goes to the usual place. Standard error shared
  // the file's position, which is now at its end, hence the rewind. Lines longer than 511
  // characters arrive in pieces and are joined again.
  std::string Text() {
    Restore();
    std::rewind(file_);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, file_) != nullptr) {
      text += buffer;
    }
    return text;
  }

 private:
  // Runs from both Text() and the destructor, and -1 marks that it has been done. The flush comes
  // before the switch, so that buffered text still reaches the file.
  void Restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
  }

  // Declared before saved_, and so opened before the old descriptor is duplicated. The system
  // removes the temporary file once it is closed.
  std::FILE* file_;
  int saved_;
};

TEST_F(SitePages, WithoutANotificationServiceThePageGoesOn) {
  StandardErrorCopy standardError;
  Run(MainView(), "notify('Nobody listens', {body: 'dropped'})");
  ASSERT_TRUE(WaitForEvent(MainView(), "show Nobody listens")) << Events(MainView());
  // The bus has answered that nobody serves the name.
  ASSERT_TRUE(WaitForSessionBusRoundTrip(5s));
  EXPECT_EQ(Evaluate(MainView(), "document.querySelector('p').textContent", 1s), "Exchange");
  EXPECT_EQ(windows_.ClientsOf(getpid()), std::vector<XWindow>{MainWindow()})
      << "a window besides the main window came up";
  EXPECT_EQ(standardError.Text(), "");

  // A service that starts later shows the next one.
  NotificationServer server;
  Run(MainView(), "notify('Now heard', {})");
  EXPECT_TRUE(server.WaitForShowing("Now heard", 10s).has_value());
}

}  // namespace
}  // namespace testing_support
