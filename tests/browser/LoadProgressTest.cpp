// While a page loads, a thin line runs along the top edge of the pane or the
// popup that loads it, and the pointer over it is the busy one; both go when
// the page has loaded or failed. Seen as a user sees the program started as
// a user starts it: the screen's pixels, the pointer's shape and the screen
// reader's view.
#include "ProgramFixture.h"

#include <algorithm>
#include <cstdlib>

namespace testing_support {
namespace {

enum class Where { MainPane, LowerPane, Popup };
enum class Ending { Loaded, Failed };

struct ProgressCase {
  const char* name;
  Where where;
  Ending ending;
};

constexpr const char* kHome = "/obm/";
constexpr const char* kLower = "/obm/1.htm";
constexpr const char* kSlow = "/obm/slow.htm";
constexpr const char* kArrived = "The slow page arrived";
constexpr const char* kNotLoaded = "could not be loaded";
// The pointer's shape while a page loads, as the cursor theme names it.
constexpr const char* kBusyPointer = "progress";
// The line is the site's blue.
constexpr int kLineColour[] = {0x45, 0x86, 0xe2};
// Where the main page's links are, in the main pane: one to the slow page,
// one that opens it in a new window.
constexpr int kSamePaneLinkY = 100;
constexpr int kNewWindowLinkY = 300;

class LoadProgressTest : public ProgramFixture, public ::testing::WithParamInterface<ProgressCase> {
 protected:
  void SetUp() override {
    // White along the top, so that the line is all the colour there.
    site_.Page(kHome, std::string("<body style='margin:0'><div style='height:50px'></div>") +
                          "<a href='slow.htm' style='display:block;height:200px'>Slow page</a>" +
                          "<a href='slow.htm' target='_blank' style='display:block;height:200px'>" +
                          "Slow window</a></body>");
    const Ending ending = GetParam().ending;
    const auto slowPage = [ending](const TestSite::Request&) {
      TestSite::Response response;
      response.body = std::string("<body style='margin:0'><p style='margin-top:50px'>") + kArrived +
                      "</p></body>";
      if (ending == Ending::Failed) {
        response.fault = TestSite::Fault::MalformedStatus;
      }
      return response;
    };
    site_.Handle(kSlow, slowPage);
    if (GetParam().where == Where::LowerPane) {
      site_.Handle(kLower, slowPage);
    } else {
      site_.Page(kLower, "<p style='margin-top:50px'>Lower</p>");
    }
    site_.Hold(HeldPath());
    Start();
  }

  const char* HeldPath() const { return GetParam().where == Where::LowerPane ? kLower : kSlow; }

  // Starts the slow load where the case has it, and returns the window it
  // is in: the main pane's page opens it there or in a new window; the
  // lower pane's own page is the slow one from the start.
  XWindow StartSlowLoad() {
    const Where where = GetParam().where;
    if (where == Where::LowerPane) {
      return window_;
    }
    EXPECT_TRUE(WaitForPaneText(Pane::Main, "Slow window", 10s)) << "the main page is not shown";
    const auto [x, y] =
        At(kMainPaneWidth / 2,
           kMainPaneTop + (where == Where::Popup ? kNewWindowLinkY : kSamePaneLinkY));
    input_.Click(x, y);
    if (where == Where::MainPane) {
      return window_;
    }
    std::optional<XWindow> popup;
    EXPECT_TRUE(WaitWhileRunning(
        [&] {
          for (XWindow client : windows_.ClientsOf(Pid())) {
            if (client != window_ && windows_.IsMapped(client)) {
              popup = client;
            }
          }
          return popup.has_value();
        },
        10s))
        << "no popup came up";
    EXPECT_TRUE(popup && windows_.WaitUntilSettled(*popup));
    return popup.value_or(window_);
  }

  // Where the slow page shows, in root coordinates.
  XWindows::Rect AreaOf(XWindow window) const {
    const XWindows::Rect client = windows_.ClientArea(window);
    switch (GetParam().where) {
      case Where::MainPane:
        return {client.x, client.y + kMainPaneTop, kMainPaneWidth, kMainPaneHeight};
      case Where::LowerPane:
        return {client.x, client.y + kLowerPaneTop, kClientWidth, kClientHeight - kLowerPaneTop};
      case Where::Popup:
        break;
    }
    return client;
  }

  // How many pixels of the line's colour the area's second row from the top
  // shows.
  int LineLength(const XWindows::Rect& area) const {
    const XWindows::Pixels row = windows_.OnScreen({area.x, area.y + 1, area.width, 1});
    int length = 0;
    for (int x = 0; x < row.width; ++x) {
      const unsigned char* pixel = row.At(x, 0);
      length += std::abs(pixel[0] - kLineColour[0]) <= 16 &&
                std::abs(pixel[1] - kLineColour[1]) <= 16 &&
                std::abs(pixel[2] - kLineColour[2]) <= 16;
    }
    return length;
  }

  // The screen reader's line of the pane or popup, if it finds it.
  std::optional<ScreenReader::ProgressBar> ReadLine(XWindow window) const {
    const bool popup = GetParam().where == Where::Popup;
    const auto bars = reader_.ProgressBars(Pid(), windows_.Title(window), kLoadLineName);
    const std::size_t index = GetParam().where == Where::LowerPane ? 1 : 0;
    if (!bars || bars->size() != (popup ? 1u : 2u)) {
      return std::nullopt;
    }
    return (*bars)[index];
  }

  // What the slow page's place shows to the screen reader.
  std::string ShownText(XWindow window) const {
    switch (GetParam().where) {
      case Where::MainPane:
        return PaneText(Pane::Main);
      case Where::LowerPane:
        return PaneText(Pane::Lower);
      case Where::Popup:
        break;
    }
    const auto documents = reader_.Documents(Pid(), windows_.Title(window));
    return documents && !documents->empty() ? documents->front() : "";
  }

  TestSite site_;
};

TEST_P(LoadProgressTest, ALineAndTheBusyPointerShowWhileThePageLoadsAndGoWhenItEnds) {
  const XWindow window = StartSlowLoad();
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(site_.WaitForRequests(HeldPath(), 1, 10s)) << "the slow page was not asked for";
  const XWindows::Rect area = AreaOf(window);
  input_.MoveTo(area.x + area.width / 2, area.y + area.height / 2);

  EXPECT_TRUE(WaitWhileRunning([&] { return LineLength(area) >= 10; }, 10s))
      << "no line along the top edge while the page loads";
  EXPECT_TRUE(WaitWhileRunning([&] { return windows_.ShowsPointer(kBusyPointer); }, 10s))
      << "the pointer is not the busy one while the page loads";
  std::optional<ScreenReader::ProgressBar> line;
  EXPECT_TRUE(WaitWhileRunning(
      [&] {
        line = ReadLine(window);
        return line && line->showing;
      },
      10s))
      << "the screen reader finds no line while the page loads";
  if (line) {
    EXPECT_GT(line->value, 0);
    EXPECT_LT(line->value, 1);
  }

  site_.Release(HeldPath());
  const char* shown = GetParam().ending == Ending::Loaded ? kArrived : kNotLoaded;
  EXPECT_TRUE(
      WaitWhileRunning([&] { return ShownText(window).find(shown) != std::string::npos; }, 10s))
      << "the pane shows " << ShownText(window);
  // After a failure the pane tries again by itself a few seconds later,
  // with the line back while it does: the line and the pointer go before.
  EXPECT_TRUE(WaitWhileRunning(
      [&] {
        line = ReadLine(window);
        return LineLength(area) == 0 && !windows_.ShowsPointer(kBusyPointer) && line &&
               !line->showing;
      },
      10s))
      << "after the load: " << LineLength(area) << " pixels of line, the pointer "
      << (windows_.ShowsPointer(kBusyPointer) ? "busy" : "not busy")
      << ", the screen reader's line "
      << (line ? (line->showing ? "showing" : "hidden") : "not found");
}

INSTANTIATE_TEST_SUITE_P(
    Loads, LoadProgressTest,
    ::testing::Values(ProgressCase{"MainPaneLoads", Where::MainPane, Ending::Loaded},
                      ProgressCase{"MainPaneFails", Where::MainPane, Ending::Failed},
                      ProgressCase{"LowerPaneLoads", Where::LowerPane, Ending::Loaded},
                      ProgressCase{"LowerPaneFails", Where::LowerPane, Ending::Failed},
                      ProgressCase{"PopupLoads", Where::Popup, Ending::Loaded}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
