// A window that other windows cover all of shows nothing, so its panes'
// pages are hidden, as in the tray: no painting, no animation frames. A
// window partly covered still shows, and its pages go on. Uncovered, the
// pages show again at once, the same documents, with what the user left in
// them: the text typed into a field, and the focus still in that field. A
// page's popup window is hidden and back the same way.
#include "ProgramFixture.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <map>
#include <set>

namespace testing_support {
namespace {

using namespace std::chrono_literals;

constexpr const char* kReport = "/obm/report";
constexpr const char* kPopup = "/obm/popup.htm";

// Tells the site, in numbered reports, when its document starts, whenever
// it is shown or hidden, every 30 animation frames, and what is typed into
// its field; each report names the document, a random id of its own. Below
// the field, a link that fills the middle of the pane opens a popup.
std::string ReportingPage(const std::string& pane) {
  return R"(<!DOCTYPE html><title>Covered</title><input id="field" autofocus>
<a href=")" +
         std::string(kPopup) +
         R"(" target="_blank" style="display:block;height:400px">Open</a><script>
const doc = Math.random().toString(36).slice(2);
let sent = 0, frames = 0;
function report(what) {
  fetch(')" +
         std::string(kReport) + R"(?pane=)" + pane +
         R"(&doc=' + doc + '&n=' + (++sent) + '&' + what,
        { cache: 'no-store' });
}
report('state=' + document.visibilityState);
document.addEventListener('visibilitychange', () => report('state=' + document.visibilityState));
document.getElementById('field').addEventListener('input',
    (event) => report('typed=' + encodeURIComponent(event.target.value)));
function frame() {
  if (++frames % 30 === 0) report('frames=' + frames);
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script>)";
}

using Report = std::map<std::string, std::string>;

// A window of another program, not managed, over the area of the screen:
// the X server tells the windows under it what of them it covers.
class Cover {
 public:
  Cover(Display* display, XWindows::Rect area) : display_(display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    window_ = XCreateWindow(display, DefaultRootWindow(display), area.x, area.y,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height),
                            0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
  }
  Cover(const Cover&) = delete;
  Cover& operator=(const Cover&) = delete;
  ~Cover() {
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }

 private:
  Display* display_;
  Window window_;
};

class CoveredWindowTest : public ProgramFixture {
 protected:
  void SetUp() override {
    site_.Page(ExchangePages::kHome, ReportingPage("main"));
    site_.Page(ExchangePages::kNews, ReportingPage("lower"));
    site_.Page(kPopup, ReportingPage("popup"));
    site_.Handle(kReport, [](const TestSite::Request&) {
      TestSite::Response response;
      response.status = 204;
      return response;
    });
    Start();
  }

  std::vector<Report> ReportsOf(const std::string& pane, Clock::time_point since = {}) const {
    std::vector<Report> reports;
    for (const auto& request : site_.Requests()) {
      if (request.path == kReport && request.at >= since) {
        Report report = request.Fields();
        if (report["pane"] == pane) {
          reports.push_back(report);
        }
      }
    }
    return reports;
  }

  // The pane's latest report of its state (shown or hidden) since then.
  std::string LatestState(const std::string& pane, Clock::time_point since = {}) const {
    std::string state;
    int latest = 0;
    for (auto& report : ReportsOf(pane, since)) {
      if (report.contains("state") && std::stoi(report["n"]) > latest) {
        latest = std::stoi(report["n"]);
        state = report["state"];
      }
    }
    return state;
  }

  // The most frames the pane has reported since then.
  int FramesSince(const std::string& pane, Clock::time_point since) const {
    int most = 0;
    for (auto& report : ReportsOf(pane, since)) {
      if (report.contains("frames")) {
        most = std::max(most, std::stoi(report["frames"]));
      }
    }
    return most;
  }

  [[nodiscard]] bool WaitForStates(const std::string& state, Clock::time_point since) const {
    return WaitWhileRunning(
        [&] { return LatestState("main", since) == state && LatestState("lower", since) == state; },
        20s);
  }

  // Both panes drew at least `more` frames after the moment, beyond what
  // they had drawn when it came.
  [[nodiscard]] bool WaitForFramesAfter(Clock::time_point moment, int more) const {
    const int main = FramesSince("main", {}), lower = FramesSince("lower", {});
    return WaitWhileRunning(
        [&] {
          return FramesSince("main", moment) >= main + more &&
                 FramesSince("lower", moment) >= lower + more;
        },
        20s);
  }

  std::set<std::string> Documents() const {
    std::set<std::string> documents;
    for (const auto& request : site_.Requests()) {
      if (request.path == kReport) {
        documents.insert(request.Fields()["doc"]);
      }
    }
    return documents;
  }

  TestSite site_;
};

TEST_F(CoveredWindowTest, CoveredThePagesAreHiddenPartlyCoveredTheyGoOnUncoveredTheyAreBackAsLeft) {
  ASSERT_TRUE(WaitForStates("visible", {}));
  ASSERT_TRUE(WaitForFramesAfter(Clock::now(), 30)) << "the pages drew no frames";
  // Something typed into the main pane's field.
  const auto [fieldX, fieldY] = At(20, kMainPaneTop + 10);
  input_.Click(fieldX, fieldY);
  input_.Key("a");
  ASSERT_TRUE(WaitWhileRunning(
      [&] {
        for (auto& report : ReportsOf("main")) {
          if (report["typed"] == "a") return true;
        }
        return false;
      },
      10s))
      << "the main pane's field took no text";

  {
    // Covered but for a strip along its left: the window still shows.
    const XWindows::Rect client = windows_.ClientArea(window_);
    const Cover most(windows_.Connection(),
                     {client.x + 10, 0, windows_.Screen().width, windows_.Screen().height});
    const auto partly = Clock::now();
    EXPECT_TRUE(WaitForFramesAfter(partly, 60)) << "a partly covered window's pages stopped";
    EXPECT_EQ(LatestState("main", partly), "");
    EXPECT_EQ(LatestState("lower", partly), "");

    const auto covered = Clock::now();
    const Cover all(windows_.Connection(), windows_.Screen());
    EXPECT_TRUE(WaitForStates("hidden", covered))
        << "covered, the pages stayed shown: main " << LatestState("main") << ", lower "
        << LatestState("lower");
  }

  const auto uncovered = Clock::now();
  EXPECT_TRUE(WaitForStates("visible", uncovered)) << "uncovered, the pages stayed hidden";
  EXPECT_TRUE(WaitForFramesAfter(uncovered, 30)) << "uncovered, the pages drew no frames";
  EXPECT_EQ(Documents().size(), 2u) << "a pane's page was loaded again";
  EXPECT_EQ(site_.CountOf(ExchangePages::kHome), 1);
  EXPECT_EQ(site_.CountOf(ExchangePages::kNews), 1);

  // The focus is still in the field, after what was typed.
  input_.Key("b");
  EXPECT_TRUE(WaitWhileRunning(
      [&] {
        for (auto& report : ReportsOf("main", uncovered)) {
          if (report["typed"] == "ab") return true;
        }
        return false;
      },
      10s))
      << "the main pane's field lost its text or the focus";
}

TEST_F(CoveredWindowTest, APopupCoveredIsHiddenAndUncoveredBack) {
  ASSERT_TRUE(WaitForStates("visible", {}));
  ClickMainPane();
  ASSERT_TRUE(WaitWhileRunning([&] { return LatestState("popup") == "visible"; }, 20s))
      << "the link opened no popup";

  const auto covered = Clock::now();
  {
    const Cover all(windows_.Connection(), windows_.Screen());
    EXPECT_TRUE(WaitWhileRunning([&] { return LatestState("popup", covered) == "hidden"; }, 20s))
        << "covered, the popup's page stayed shown";
  }
  const auto uncovered = Clock::now();
  EXPECT_TRUE(WaitWhileRunning([&] { return LatestState("popup", uncovered) == "visible"; }, 20s))
      << "uncovered, the popup's page stayed hidden";
  EXPECT_EQ(site_.CountOf(kPopup), 1) << "the popup's page was loaded again";
}

}  // namespace
}  // namespace testing_support
