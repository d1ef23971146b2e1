// The Downloads window comes and goes with the program: whatever a user does
// with it and with the main window (minimize to the tray, restore, close it,
// minimize it), the next download shows it again beside the main window, on
// the screen, and the main window stays where it was.
#include "TestSite.h"
#include "TrayFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Run carries out each of these and NameOf gives its words for a failure message. A new value
// needs a case in both: without one, Run would only pump for a second and NameOf would return an
// empty string.
enum class Step {
  Download,
  MinimizeMain,
  RestoreMain,
  CloseDownloads,
  MinimizeDownloads,
};

struct SequenceCase {
  const char* name;
  // The steps run in order and each relies on the state left by the ones before. CloseDownloads
  // and MinimizeDownloads fail the test when there is no Downloads window yet, so a Download has
  // to come first.
  std::vector<Step> steps;
  // Whether the Downloads window is up at the end.
  bool downloadsShown;
};

// The comparisons are strict, so windows that only share an edge do not overlap. With a at x 0 and
// 100 wide, and b at x 100, the test 100 < 100 fails and the result is false.
bool Overlap(const XWindows::Rect& a, const XWindows::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Where the program puts the window: level with the main window's top and
// a small gap from its right or left side, not where the window manager
// would put it.
bool Beside(const XWindows::Rect& window, const XWindows::Rect& main) {
  // One limit serves for the side gap and for the difference in height of the tops. For a main
  // window at x 100 and 500 wide, the right edge is 600: a window at x 600 to 624 counts as beside
  // it, one at 625 is too far, and one at 599 already reaches into it.
  constexpr int kNear = 24;
  const int mainRight = main.x + main.width;
  const bool right = window.x >= mainRight && window.x - mainRight <= kNear;
  const bool left =
      window.x + window.width <= main.x && main.x - (window.x + window.width) <= kNear;
  return std::abs(window.y - main.y) <= kNear && (right || left);
}

// SetUp starts the program against a local site, Run performs one step on its windows through X11,
// and the test body calls Run for each step of the parameter. The members are destroyed in reverse
// order, so program_ goes before the site and the tray host it has been using.
class DownloadWindowTest : public TrayFixture, public ::testing::WithParamInterface<SequenceCase> {
 protected:
  void SetUp() override {
    // The whole exchange page is one link to a file.
    site_.Page("/obm/", R"(<body style="margin:0">
        <a href="/files/report.bin" style="display:block;height:100vh">Report</a></body>)");
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    // Browsers do not display application/octet-stream, so following the link becomes a download
    // instead of a page replacing the link, and the link is there for the next Download step.
    site_.Handle("/files/report.bin", [](const TestSite::Request&) {
      TestSite::Response response;
      response.contentType = "application/octet-stream";
      response.body = std::string(4096, 'x');
      return response;
    });
    program_ = StartProgram();
    pid_ = program_.process->Pid();
    // The request shows only that the page was asked for. A click made before it is drawn would
    // miss the link, hence the further pause.
    ASSERT_TRUE(site_.WaitForRequests("/obm/", 1, 10s));
    Pump(500ms);  // The page is drawn.
  }

  // The window is looked up anew on each call, because a handle kept from before a close or a new
  // download may no longer be the current one. The result is empty when no such window is found.
  std::optional<XWindow> Downloads() const { return windows_.ClientTitled(pid_, "Downloads"); }

  // Only files ending in .bin count, so a file with any other extension in the folder is not taken
  // for a finished download. The folder may be absent before the first download, and iterating
  // over a missing folder would throw, so that case returns 0 first.
  std::size_t FilesSaved() const {
    const fs::path folder = home_.Path() / "Downloads";
    if (!fs::exists(folder)) {
      return 0;
    }
    return static_cast<std::size_t>(
        std::count_if(fs::directory_iterator(folder), fs::directory_iterator(),
                      [](const auto& entry) { return entry.path().extension() == ".bin"; }));
  }

  void Run(Step step) {
    switch (step) {
      case Step::Download: {
        // The count is taken before the click, and the wait asks for exactly one more. With one
        // file saved already, the second download has to make it two: overwriting report.bin would
        // leave it at one and the step would time out.
        const std::size_t saved = FilesSaved();
        const auto area = windows_.ClientArea(program_.window);
        input_.Click(area.x + area.width / 2, area.y + 200);
        ASSERT_TRUE(WaitUntil([&] { return FilesSaved() == saved + 1; }, 10s))
            << "the download did not arrive";
        break;
      }
      case Step::MinimizeMain:
        // A fatal assertion inside a helper returns from that helper alone. The wrapper makes this
        // function stop as well, and the test body wraps Run in the same way.
        ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(program_.window));
        break;
      case Step::RestoreMain:
        ASSERT_NO_FATAL_FAILURE(DoubleClickIcon(pid_, program_.window));
        ASSERT_TRUE(WaitUntil([&] { return IsRestored(program_.window); }, 5s));
        break;
      case Step::CloseDownloads: {
        const auto downloads = Downloads();
        ASSERT_TRUE(downloads.has_value());
        windows_.Close(*downloads);
        // The wait asks only that the window is no longer mapped, not that it is destroyed, so a
        // program that hides the window on close passes too.
        ASSERT_TRUE(WaitUntil([&] { return !windows_.IsMapped(*downloads); }, 5s));
        break;
      }
      case Step::MinimizeDownloads: {
        const auto downloads = Downloads();
        ASSERT_TRUE(downloads.has_value());
        windows_.Iconify(*downloads);
        // A minimized window is unmapped under X11, so the same check serves here as for closing.
        ASSERT_TRUE(WaitUntil([&] { return !windows_.IsMapped(*downloads); }, 5s));
        break;
      }
    }
    // The window manager and the program settle before the next step.
    Pump(1000ms);
  }

  TrayHost tray_{TrayHost::Kind::XEmbed};
  TestSite site_;
  Running program_;
  int pid_ = 0;
};

const char* NameOf(Step step) {
  switch (step) {
    case Step::Download:
      return "download";
    case Step::MinimizeMain:
      return "minimize the main window";
    case Step::RestoreMain:
      return "restore it from the tray";
    case Step::CloseDownloads:
      return "close Downloads";
    case Step::MinimizeDownloads:
      return "minimize Downloads";
  }
  // Reached only for a value outside the enum.
  return "";
}

TEST_P(DownloadWindowTest, NoSequenceLosesTheDownloadsWindowOrTheMainWindow) {
  const SequenceCase& sequence = GetParam();
  for (Step step : sequence.steps) {
    SCOPED_TRACE(NameOf(step));
    ASSERT_NO_FATAL_FAILURE(Run(step));
    // Looking after every step ties an exit of the program to the step that led to it, and prints
    // what it wrote to standard error.
    ASSERT_FALSE(program_.process->HasExited()) << program_.process->StandardError();
  }
  // This stands before the branch below, so it is checked for sequences that end without a
  // Downloads window as well.
  EXPECT_TRUE(IsUp(program_.window)) << "the main window is gone";
  const auto main = windows_.Frame(program_.window);
  const auto downloads = Downloads();
  if (!sequence.downloadsShown) {
    // Both outcomes count as not shown: the window no longer exists, or it exists but is unmapped.
    EXPECT_TRUE(!downloads.has_value() || !windows_.IsMapped(*downloads));
    return;
  }
  ASSERT_TRUE(downloads.has_value()) << "no Downloads window";
  EXPECT_TRUE(IsUp(*downloads)) << "the Downloads window is not up";
  const auto frame = windows_.Frame(*downloads);
  // The root window spans the whole screen, so its width and height are the limits for the right
  // and bottom edges of the frame.
  const auto screen = windows_.ClientArea(DefaultRootWindow(windows_.Connection()));
  EXPECT_GE(frame.x, 0);
  EXPECT_GE(frame.y, 0);
  EXPECT_LE(frame.x + frame.width, screen.width);
  EXPECT_LE(frame.y + frame.height, screen.height);
  EXPECT_FALSE(Overlap(frame, main)) << "the Downloads window covers the main window";
  EXPECT_TRUE(Beside(frame, main)) << "at " << frame.x << "," << frame.y << ", the main window at "
                                   << main.x << "," << main.y << " " << main.width << " wide";
  // What a screen reader reads of it: the file's name and where it went.
  const std::string saved = "Saved to " + (home_.Path() / "Downloads" / "report.bin").string();
  // Declared outside the lambda so that the failure message can print the last text read.
  std::string text;
  EXPECT_TRUE(WaitUntil(
      [&] {
        text = reader_.WindowText(pid_, "Downloads").value_or("");
        return text.find("report.bin") != std::string::npos &&
               text.find(saved) != std::string::npos;
      },
      5s))
      << text;
}

using S = Step;

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores. CloseMinimizeRestore is the one case expecting no window: restoring the main window
// must not bring back a Downloads window the user closed.
INSTANTIATE_TEST_SUITE_P(
    Sequences, DownloadWindowTest,
    ::testing::Values(
        SequenceCase{"Download", {S::Download}, true},
        SequenceCase{"MinimizeRestore", {S::Download, S::MinimizeMain, S::RestoreMain}, true},
        SequenceCase{"MinimizeRestoreCloseDownloadAgain",
                     {S::Download, S::MinimizeMain, S::RestoreMain, S::CloseDownloads, S::Download},
                     true},
        SequenceCase{"CloseMinimizeRestore",
                     {S::Download, S::CloseDownloads, S::MinimizeMain, S::RestoreMain},
                     false},
        SequenceCase{"CloseMinimizeRestoreDownloadAgain",
                     {S::Download, S::CloseDownloads, S::MinimizeMain, S::RestoreMain, S::Download},
                     true},
        SequenceCase{"MinimizeDownloadsDownloadAgain",
                     {S::Download, S::MinimizeDownloads, S::Download},
                     true},
        SequenceCase{
            "MinimizeBothRestoreDownloadAgain",
            {S::Download, S::MinimizeDownloads, S::MinimizeMain, S::RestoreMain, S::Download},
            true},
        SequenceCase{"TwiceRound",
                     {S::Download, S::MinimizeMain, S::RestoreMain, S::Download, S::MinimizeMain,
                      S::RestoreMain, S::CloseDownloads, S::Download},
                     true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
