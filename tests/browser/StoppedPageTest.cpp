// When a pane's web process stops, that pane shows a short page of ours with
// a button that loads the page again; the other pane goes on untouched.
#include "FormFixture.h"
#include "Processes.h"
#include "ScreenPlaces.h"
#include "TestSite.h"
#include "Wait.h"
#include "WebProbe.h"

#include <unistd.h>
#include <csignal>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

enum class Pane { Main, Lower };
// Killed is a SIGKILL sent from outside the engine; the other goes through WebKit's own call.
enum class Stop { Killed, TerminatedByTheProgram };
enum class Recovery { PageButton, Refresh };

// One way for a page to stop and be brought back; the name becomes the test's name.
struct StopCase {
  const char* name;
  Pane pane;
  Stop stop;
  Recovery recovery;
};

// The processor time a process has used, in clock ticks.
long CpuTicksOf(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(file, line);
  // The second field is the process name in parentheses, which may itself hold spaces or
  // parentheses. Counting starts after the last one, where the fields are plain. A process that is
  // gone gives an empty line and so 0 ticks.
  const auto close = line.rfind(')');
  if (close == std::string::npos) {
    return 0;
  }
  std::istringstream fields(line.substr(close + 2));
  std::string skipped;
  // The text starts at field 3, the state; skipping 11 fields leaves the stream at fields 14 and
  // 15, the user and system time.
  for (int i = 0; i < 11; ++i) {  // From the state to the major faults of children.
    fields >> skipped;
  }
  long user = 0, system = 0;
  fields >> user >> system;
  return user + system;
}

// Each pane loads a page with its own text and path, so a test can tell by the text shown and by
// the site's request count which pane was loaded again.
class StoppedPageTest : public FormFixture, public ::testing::WithParamInterface<StopCase> {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    site_.Page("/obm/", "<p id='page'>Exchange</p>");
    site_.Page("/obm/rates.htm", "<p id='page'>Rates</p>");
    site_.Page("/obm/1.htm", "<p id='page'>Lower</p>");
    ShowForm();
    ASSERT_TRUE(WaitForLoaded(MainView(), HomeUrl, 10s));
    ASSERT_TRUE(WaitForLoaded(LowerView(), LowerPaneUrl, 10s));
    // The main pane has a page to go back to.
    webkit_web_view_load_uri(MainView(), site_.Url("/obm/rates.htm").c_str());
    ASSERT_TRUE(WaitForLoaded(MainView(), site_.Url("/obm/rates.htm"), 10s));
  }

  // Every address in the view's history, the current one marked.
  static std::vector<std::string> HistoryOf(WebKitWebView* view) {
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
    std::vector<std::string> uris;
    // Index 0 is the current page, negative ones lie behind it and positive ones ahead. The loop
    // starts at the oldest and ends at the first index without an item. After SetUp the main pane
    // gives the home page, then "> " and the rates page.
    for (int i = -static_cast<int>(g_list_length(webkit_back_forward_list_get_back_list(list)));
         webkit_back_forward_list_get_nth_item(list, i) != nullptr; ++i) {
      uris.push_back((i == 0 ? "> " : "") + std::string(webkit_back_forward_list_item_get_uri(
                                                webkit_back_forward_list_get_nth_item(list, i))));
    }
    return uris;
  }

  WebKitWebView* ViewOf(Pane pane) const { return pane == Pane::Main ? MainView() : LowerView(); }
  static std::string PathOf(Pane pane) {
    return pane == Pane::Main ? "/obm/rates.htm" : "/obm/1.htm";
  }
  static std::string TextOf(Pane pane) { return pane == Pane::Main ? "Rates" : "Lower"; }

  std::optional<std::string> ShownText(Pane pane) const {
    return Evaluate(ViewOf(pane), "document.getElementById('page').textContent", 2s);
  }

  bool ShowsStoppedPage(Pane pane) const {
    // The result comes back as text. An evaluation that gives nothing, as may happen while the
    // process is down, is not "true", so the caller's wait goes on.
    return Evaluate(ViewOf(pane), "document.getElementById('load-again') !== null", 1s) == "true";
  }

  // The web process that runs the pane's page: the one busy while the page
  // keeps its process busy.
  std::optional<int> WebProcessOf(Pane pane) const {
    // The ticks are noted before the page is kept busy, because only the growth counts; a process
    // may have used much time earlier.
    std::map<int, long> before;
    for (const auto& process : DescendantsOf(getpid())) {
      if (process.name.starts_with("WebKitWebProc")) {
        before[process.pid] = CpuTicksOf(process.pid);
      }
    }
    // The script spins for 800 ms and then yields 0. Evaluate has to return before the ticks are
    // read again, hence the longer limit.
    Evaluate(ViewOf(pane), "const end = Date.now() + 800; while (Date.now() < end) {} 0", 5s);
    // Four tenths of a second, half of the busy time: 40 ticks where there are 100 to the second.
    // This leaves room for a loaded machine that gives the process less than its full share.
    const long half = sysconf(_SC_CLK_TCK) * 4 / 10;
    std::optional<int> busy;
    for (const auto& [pid, ticks] : before) {
      // A process that has ended since reads as 0 ticks, so its growth is not positive and it is
      // passed over.
      if (CpuTicksOf(pid) - ticks >= half) {
        if (busy.has_value()) {
          return std::nullopt;  // Two busy processes: no telling which.
        }
        busy = pid;
      }
    }
    return busy;
  }

  void StopWebProcess(Pane pane, Stop stop) {
    if (stop == Stop::TerminatedByTheProgram) {
      webkit_web_view_terminate_web_process(ViewOf(pane));
      return;
    }
    // The process is looked up while it still runs, as the search needs the page to run a script.
    const auto pid = WebProcessOf(pane);
    ASSERT_TRUE(pid.has_value()) << "cannot tell the pane's web process";
    ASSERT_EQ(kill(*pid, SIGKILL), 0);
  }

  // The page's button is looked for in the stopped pane itself, whereas Refresh is a click on the
  // window's own Image4. The table pairs Refresh with the main pane only.
  void Recover(Pane pane, Recovery recovery) {
    if (recovery == Recovery::Refresh) {
      ClickOn(*Form1->Image4);
      return;
    }
    const auto button = ScreenCentreOfElement(ViewOf(pane), "#load-again");
    ASSERT_TRUE(button.has_value());
    input_.Click(button->first, button->second);
  }

  TestSite site_;
};

TEST_P(StoppedPageTest, ThePaneShowsThatThePageStoppedAndLoadsItAgain) {
  const StopCase& stopCase = GetParam();
  const Pane pane = stopCase.pane;
  const Pane other = pane == Pane::Main ? Pane::Lower : Pane::Main;
  // Address and history are taken before the stop, to be compared after it.
  const std::string uri = UriOf(ViewOf(pane));
  const auto history = HistoryOf(ViewOf(pane));
  // SetUp took the main pane through two pages and the lower through one. Without the earlier
  // page, a history lost in the recovery could go unseen.
  ASSERT_EQ(history.size(), pane == Pane::Main ? 2u : 1u);

  StopWebProcess(pane, stopCase.stop);
  ASSERT_TRUE(WaitUntil([&] { return ShowsStoppedPage(pane); }, 10s)) << "no page of ours";
  // The pane keeps the address of the page that stopped, even while ours is shown in its place.
  EXPECT_EQ(UriOf(ViewOf(pane)), uri);
  EXPECT_EQ(ShownText(other), TextOf(other)) << "the other pane lost its page";
  // One request, the one from SetUp: the other pane must keep its page, not load it again.
  EXPECT_EQ(site_.CountOf(PathOf(other)), 1);
  EXPECT_EQ(windows_.ClientsOf(getpid()).size(), 1u) << "a window came up";

  Recover(pane, stopCase.recovery);
  // The second request for this path, as the first was made in SetUp; the page has to come from
  // the site anew.
  EXPECT_TRUE(site_.WaitForRequests(PathOf(pane), 2, 10s)) << "the page was not asked for again";
  EXPECT_TRUE(WaitUntil([&] { return ShownText(pane) == TextOf(pane); }, 10s));
  EXPECT_EQ(UriOf(ViewOf(pane)), uri);
  // The whole list is compared with its mark, so both an added entry and a changed position would
  // show.
  EXPECT_EQ(HistoryOf(ViewOf(pane)), history) << "our page was left in the history";
  EXPECT_EQ(ShownText(other), TextOf(other));
  EXPECT_EQ(site_.CountOf(PathOf(other)), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StoppedPageTest,
    ::testing::Values(
        StopCase{"MainPaneKilledThenItsButton", Pane::Main, Stop::Killed, Recovery::PageButton},
        StopCase{"MainPaneKilledThenRefresh", Pane::Main, Stop::Killed, Recovery::Refresh},
        StopCase{"LowerPaneKilledThenItsButton", Pane::Lower, Stop::Killed, Recovery::PageButton},
        StopCase{"MainPaneTerminatedThenRefresh", Pane::Main, Stop::TerminatedByTheProgram,
                 Recovery::Refresh}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
