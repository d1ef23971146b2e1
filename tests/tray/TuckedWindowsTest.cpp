// The program's other windows go into the tray with its window and come
// back with it: a page's popup leaves the screen and the taskbar while the
// window is in the tray, and a box a page asks for meanwhile waits until
// the user brings the window back (a double-click on the icon, a click on
// a notification), then comes over it.
#include "NotificationServer.h"
#include "PageSignals.h"
#include "TrayFixture.h"
#include "platform/base/UserTexts.h"
#include "platform/browser/site/RuleLog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace testing_support {
namespace {

enum class Step {
  OpenPopup,
  ClosePopup,
  MinimizeMain,
  RestoreMain,
  // The lower pane's page notifies, and the user clicks the notification.
  RestoreByNotification,
  // The page asks for a box, by itself: a script, not the user.
  BoxArrives,
  CloseBox,
};

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
  // What is up at the end, beside the main window.
  bool popupShown;
  bool boxShown;
};

constexpr const char* kAsk = "/obm/ask";
constexpr const char* kAskLower = "/obm/ask-lower";
constexpr const char* kNotification = "Rates moved";

// The rule's decision that the page may have its box, logged as the page
// asks for it; the box is shown or held right after.
const std::vector<std::string> kBoxAllowed = {platform::rule_log::kDomain, " Box ", ": GoOn"};

class TuckedWindowsTest : public TrayFixture, public ::testing::WithParamInterface<SequenceCase> {
 protected:
  void SetUp() override {
    // The top half of the page opens a popup; the page asks the site for
    // a box to show, as a page that watches rates does.
    site_.Page("/obm/", R"(<body style="margin:0">
        <a href="popup.htm" target="_blank" style="display:block;height:50vh">Rates</a>
        <script>
          setInterval(async () => {
            const answer = await (await fetch('ask', {cache: 'no-store'})).text();
            if (answer === 'alert') alert('Rates moved');
          }, 200);
        </script></body>)" + PageSignals::WhenDrawn("home"));
    site_.Page("/obm/popup.htm", "<title>Rates</title><p>Rates</p>");
    // The lower pane's page notifies when the site says so.
    site_.Page("/obm/1.htm", R"(<p>Lower</p><script>
          setInterval(async () => {
            const answer = await (await fetch('ask-lower', {cache: 'no-store'})).text();
            if (answer === 'notify') new Notification('Rates moved');
          }, 200);
        </script>)");
    Answer(kAskLower, notificationWanted_, "notify");
    Answer(kAsk, boxWanted_, "alert");
    program_ = StartProgram();
    pid_ = program_.process->Pid();
    ASSERT_TRUE(PageSignals::WaitFor(site_, "home", 1, 10s));
  }

  // The path answers "no" until the test wants it to answer yes, once.
  void Answer(const std::string& path, std::atomic<bool>& wanted, const std::string& yes) {
    site_.Handle(path, [&wanted, yes](const TestSite::Request&) {
      TestSite::Response response;
      response.contentType = "text/plain";
      response.headers.emplace_back("Cache-Control", "no-store");
      response.body = wanted.exchange(false) ? yes : "no";
      return response;
    });
  }

  // A popup's caption names the host it shows, then the page's title.
  std::string PopupTitle() const {
    return "127.0.0.1:" + std::to_string(site_.Port()) + " \u2014 Rates";
  }
  std::optional<XWindow> Popup() const { return windows_.ClientTitled(pid_, PopupTitle()); }

  // Whether the window manager stacks the one above the other.
  bool IsAbove(std::optional<XWindow> above, XWindow below) const {
    const auto stack = windows_.Property(DefaultRootWindow(windows_.Connection()),
                                         "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const auto upper = std::find(stack.begin(), stack.end(), above.value_or(0));
    const auto lower = std::find(stack.begin(), stack.end(), below);
    return upper != stack.end() && lower != stack.end() && upper > lower;
  }
  std::optional<XWindow> Box() const {
    return windows_.ClientTitled(pid_, std::string(platform::texts::kPageDialogFrom) + "127.0.0.1");
  }

  bool Shows(const std::optional<XWindow>& window) const {
    return window.has_value() && IsUp(*window);
  }

  // Every window of the process that is on the screen or the taskbar, but
  // the tray icon.
  bool NothingButTheIconShows() const {
    const auto icon = DockedIcon(pid_);
    for (XWindow window : MappedWindows(pid_)) {
      if (!icon.has_value() || window != *icon) {
        ADD_FAILURE() << "\"" << windows_.Title(window) << "\" is on the screen";
        return false;
      }
    }
    return windows_.ClientsOf(pid_).empty();
  }

  void Run(Step step) {
    switch (step) {
      case Step::OpenPopup: {
        const auto area = windows_.ClientArea(program_.window);
        input_.Click(area.x + area.width / 2, area.y + 100);
        ASSERT_TRUE(windows_.WaitForClient(pid_, PopupTitle(), 10s).has_value()) << "no popup";
        ASSERT_TRUE(WaitUntil([&] { return Shows(Popup()); }, 5s));
        popupOpen_ = true;
        break;
      }
      case Step::ClosePopup: {
        const auto popup = Popup();
        ASSERT_TRUE(popup.has_value());
        windows_.Close(*popup);
        ASSERT_TRUE(WaitUntil([&] { return !Popup().has_value(); }, 5s));
        popupOpen_ = false;
        break;
      }
      case Step::MinimizeMain:
        ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program_.window));
        ASSERT_TRUE(WaitUntil([&] { return NothingButTheIconShows(); }, 5s))
            << "a window stayed behind";
        break;
      case Step::RestoreMain:
        // GDK takes a press within twice its double-click time of the last
        // double-click's first press on the icon for a triple-click: a span
        // the toolkit measures, with no event for its end.
        if (iconClicked_) {
          PausePastMultiClick();
        }
        ASSERT_NO_FATAL_FAILURE(DoubleClickIcon(pid_, program_.window));
        iconClicked_ = true;
        ASSERT_NO_FATAL_FAILURE(WaitForThePopupBack());
        break;
      case Step::RestoreByNotification: {
        notificationWanted_ = true;
        const auto shown = notifications_.WaitForShowing(kNotification, 15s);
        ASSERT_TRUE(shown.has_value()) << "no notification";
        notifications_.Click(shown->id);
        ASSERT_TRUE(WaitUntil([&] { return windows_.IsMapped(program_.window); }, 5s))
            << "the window stayed away";
        ASSERT_NO_FATAL_FAILURE(WaitForThePopupBack());
        break;
      }
      case Step::BoxArrives: {
        const bool tucked = IsWithdrawn(program_.window);
        const int allowed = program_.process->LinesHolding(kBoxAllowed);
        boxWanted_ = true;
        // A page in the tray may run its timers slowly.
        ASSERT_TRUE(WaitUntil([&] { return !boxWanted_; }, 15s)) << "the page stopped asking";
        if (tucked) {
          ASSERT_TRUE(WaitForLogged(*program_.process, kBoxAllowed, allowed + 1))
              << "the page's box was not asked for";
          ASSERT_TRUE(windows_.WaitForOwnerRoundTrip(program_.window));
          EXPECT_FALSE(Box().has_value() && windows_.IsMapped(*Box()))
              << "the box came while the window is in the tray";
          EXPECT_TRUE(IsWithdrawn(program_.window));
        } else {
          ASSERT_TRUE(WaitUntil([&] { return Shows(Box()); }, 5s)) << "no box";
        }
        break;
      }
      case Step::CloseBox: {
        const auto box = Box();
        ASSERT_TRUE(box.has_value());
        windows_.Close(*box);
        ASSERT_TRUE(WaitUntil([&] { return !Box().has_value(); }, 5s));
        break;
      }
    }
    // The window manager settles what the step put up before the next.
    for (const auto& window : {std::optional<XWindow>(program_.window), Popup(), Box()}) {
      if (Shows(window)) {
        ASSERT_TRUE(windows_.WaitUntilSettled(*window));
      }
    }
  }

  // A popup open when the window went into the tray comes back with it.
  void WaitForThePopupBack() {
    if (popupOpen_) {
      ASSERT_TRUE(WaitUntil([&] { return Shows(Popup()); }, 5s)) << "the popup stayed away";
    }
  }

  TrayHost tray_{TrayHost::Kind::XEmbed};
  TestSite site_;
  Running program_;
  int pid_ = 0;
  bool popupOpen_ = false;
  bool iconClicked_ = false;
  std::atomic<bool> boxWanted_{false};
  std::atomic<bool> notificationWanted_{false};
  NotificationServer notifications_;
};

const char* NameOf(Step step) {
  switch (step) {
    case Step::OpenPopup:
      return "open a popup";
    case Step::ClosePopup:
      return "close the popup";
    case Step::MinimizeMain:
      return "minimize the main window";
    case Step::RestoreMain:
      return "restore it from the tray";
    case Step::RestoreByNotification:
      return "restore it by a notification";
    case Step::BoxArrives:
      return "a box arrives";
    case Step::CloseBox:
      return "close the box";
  }
  return "";
}

TEST_P(TuckedWindowsTest, TheProgramsWindowsGoAndComeWithItsWindow) {
  const SequenceCase& sequence = GetParam();
  for (Step step : sequence.steps) {
    SCOPED_TRACE(NameOf(step));
    ASSERT_NO_FATAL_FAILURE(Run(step));
    ASSERT_FALSE(program_.process->HasExited()) << program_.process->StandardError();
  }
  EXPECT_TRUE(WaitUntil([&] { return IsUp(program_.window); }, 5s)) << "the main window is gone";
  EXPECT_EQ(Shows(Popup()), sequence.popupShown);
  // The window that comes to the front leaves its popups over it; a box,
  // which comes last, goes over both.
  if (sequence.popupShown && !sequence.boxShown) {
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(Popup(), program_.window); }, 5s))
        << "the popup came back behind the main window";
  }
  if (!sequence.boxShown) {
    EXPECT_FALSE(Box().has_value());
    return;
  }
  EXPECT_TRUE(WaitUntil([&] { return Shows(Box()); }, 5s)) << "no box";
  ASSERT_TRUE(Box().has_value());
  const auto parent = windows_.Property(*Box(), "WM_TRANSIENT_FOR", XA_WINDOW);
  EXPECT_EQ(parent, std::vector<unsigned long>{program_.window}) << "not over the main window";
  // The window manager gives the box the focus once it has placed it,
  // after the box maps.
  EXPECT_TRUE(WaitUntil([&] { return windows_.ActiveWindow() == Box(); }, 5s))
      << "the box is not in front, " << testing::PrintToString(windows_.ActiveWindow()) << " is";
}

using S = Step;

INSTANTIATE_TEST_SUITE_P(
    Sequences, TuckedWindowsTest,
    ::testing::Values(
        SequenceCase{
            "PopupGoesAndComes", {S::OpenPopup, S::MinimizeMain, S::RestoreMain}, true, false},
        SequenceCase{
            "PopupTwiceRound",
            {S::OpenPopup, S::MinimizeMain, S::RestoreMain, S::MinimizeMain, S::RestoreMain},
            true,
            false},
        SequenceCase{"ClosedPopupStaysClosed",
                     {S::OpenPopup, S::ClosePopup, S::MinimizeMain, S::RestoreMain},
                     false,
                     false},
        SequenceCase{
            "BoxWaitsForTheWindow", {S::MinimizeMain, S::BoxArrives, S::RestoreMain}, false, true},
        SequenceCase{"BoxWaitsForANotificationsClick",
                     {S::MinimizeMain, S::BoxArrives, S::RestoreByNotification},
                     false,
                     true},
        SequenceCase{"PopupComesBackByANotification",
                     {S::OpenPopup, S::MinimizeMain, S::RestoreByNotification},
                     true,
                     false},
        SequenceCase{"BoxWaitsBesideAPopup",
                     {S::OpenPopup, S::MinimizeMain, S::BoxArrives, S::RestoreMain},
                     true,
                     true},
        SequenceCase{"AnsweredBoxStaysAnswered",
                     {S::BoxArrives, S::CloseBox, S::MinimizeMain, S::RestoreMain},
                     false,
                     false},
        SequenceCase{
            "BoxUpGoesAndComes", {S::BoxArrives, S::MinimizeMain, S::RestoreMain}, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
