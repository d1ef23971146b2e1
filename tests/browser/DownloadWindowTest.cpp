// The Downloads window comes and goes with the program: whatever a user does
// with it and with the main window (minimize to the tray, restore, close it,
// minimize it), the next download shows it again beside the main window, on
// the screen, and the main window stays where it was. A screen reader reads
// each row apart: the name it is saved under, its size and progress, and
// controls that name its file.
#include "PageSignals.h"
#include "ProgramFixture.h"
#include "TestSite.h"
#include "TrayFixture.h"
#include "platform/base/UserTexts.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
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

class DownloadWindowTest : public TrayFixture, public ::testing::WithParamInterface<SequenceCase> {
 protected:
  void SetUp() override {
    // The whole exchange page is one link to a file.
    site_.Page("/obm/", R"(<body style="margin:0">
        <a href="/files/report.bin" style="display:block;height:100vh">Report</a></body>)" +
                            PageSignals::WhenDrawn("home"));
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    site_.Handle("/files/report.bin", [](const TestSite::Request&) {
      TestSite::Response response;
      response.contentType = "application/octet-stream";
      response.body = std::string(4096, 'x');
      return response;
    });
    program_ = StartProgram();
    pid_ = program_.process->Pid();
    ASSERT_TRUE(PageSignals::WaitFor(site_, "home", 1, 10s));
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
        const std::size_t saved = FilesSaved();
        const auto area = windows_.ClientArea(program_.window);
        input_.Click(area.x + area.width / 2, area.y + 200);
        ASSERT_TRUE(WaitUntil([&] { return FilesSaved() == saved + 1; }, 10s))
            << "the download did not arrive";
        break;
      }
      case Step::MinimizeMain:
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
        ASSERT_TRUE(WaitUntil([&] { return !windows_.IsMapped(*downloads); }, 5s));
        break;
      }
      case Step::MinimizeDownloads: {
        const auto downloads = Downloads();
        ASSERT_TRUE(downloads.has_value());
        windows_.Iconify(*downloads);
        ASSERT_TRUE(WaitUntil([&] { return !windows_.IsMapped(*downloads); }, 5s));
        break;
      }
    }
    // What the step set off in the program has reached the window manager
    // before the next step: the Downloads window shown at a download's end,
    // taken into the tray or brought back with the main window, and the
    // program has read the manager's answer to the step (a window closed,
    // minimized).
    ASSERT_TRUE(windows_.WaitForOwnerRoundTrip(program_.window));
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
    ASSERT_FALSE(program_.process->HasExited()) << program_.process->StandardError();
  }
  EXPECT_TRUE(IsUp(program_.window)) << "the main window is gone";
  const auto main = windows_.Frame(program_.window);
  const auto downloads = Downloads();
  if (!sequence.downloadsShown) {
    EXPECT_TRUE(!downloads.has_value() || !windows_.IsMapped(*downloads));
    return;
  }
  ASSERT_TRUE(downloads.has_value()) << "no Downloads window";
  EXPECT_TRUE(IsUp(*downloads)) << "the Downloads window is not up";
  const auto screen = windows_.ClientArea(DefaultRootWindow(windows_.Connection()));
  // Openbox brings a minimized window back by moving its frame's title bar
  // from where it went, a few steps on a timer: the frame comes to where
  // the program put it at the end of that, and the checks below say how it
  // stands if it never does.
  XWindows::Rect frame;
  EXPECT_TRUE(WaitUntil(
      [&] {
        frame = windows_.Frame(*downloads);
        return frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= screen.width &&
               frame.y + frame.height <= screen.height && Beside(frame, main);
      },
      5s));
  EXPECT_GE(frame.x, 0);
  EXPECT_GE(frame.y, 0);
  EXPECT_LE(frame.x + frame.width, screen.width);
  EXPECT_LE(frame.y + frame.height, screen.height);
  EXPECT_FALSE(Overlap(frame, main)) << "the Downloads window covers the main window";
  EXPECT_TRUE(Beside(frame, main)) << "at " << frame.x << "," << frame.y << ", the main window at "
                                   << main.x << "," << main.y << " " << main.width << " wide";
  // What a screen reader reads of it: the file's name and where it went.
  const std::string saved = "Saved to " + (home_.Path() / "Downloads" / "report.bin").string();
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

// Where the links are in the window, below the pictures along the top.
constexpr int kPaneMiddle = 250;
constexpr int kUpperLink = 100;
constexpr int kLowerLink = 350;

class DownloadRowsReadTest : public ProgramFixture {
 protected:
  using Part = ScreenReader::Part;

  void SetUp() override {
    // The upper half of the page is a link to a big file, the lower to a
    // small report.
    site_.Page("/obm/", R"(<body style="margin:0">
        <a href="/files/big.bin" style="display:block;height:50vh">Big</a>
        <a href="/files/report.pdf" style="display:block;height:50vh">Report</a></body>)");
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    site_.ServeUnfinishedFile("/files/big.bin", TestSite::Fault::Stalled);
    site_.Handle("/files/report.pdf", [](const TestSite::Request&) {
      TestSite::Response response;
      response.contentType = "application/octet-stream";
      response.headers.emplace_back("Content-Disposition", "attachment; filename=\"report.pdf\"");
      response.body = std::string(2000, 'r');
      return response;
    });
    Start();
    ASSERT_TRUE(WaitForPaneText(Pane::Main, "Report", 10s)) << PaneText(Pane::Main);
  }

  void ClickLink(int y) {
    const auto [x, rootY] = At(kPaneMiddle, y);
    input_.Click(x, rootY);
  }

  std::vector<Part> Parts() const {
    return reader_.PartsOf(Pid(), platform::texts::kDownloadsTitle).value_or(std::vector<Part>{});
  }

  // Whether the screen reader finds a part of that role and name (and, for
  // a matcher, whose name matches), able to be used or not.
  static bool Has(const std::vector<Part>& parts, const std::string& role, const std::string& name,
                  bool enabled = true) {
    return std::any_of(parts.begin(), parts.end(), [&](const Part& part) {
      return part.role == role && part.name == name && part.enabled == enabled;
    });
  }
  static std::size_t CountMatching(const std::vector<Part>& parts, const std::string& role,
                                   const std::regex& name) {
    return static_cast<std::size_t>(std::count_if(
        parts.begin(), parts.end(),
        [&](const Part& part) { return part.role == role && std::regex_match(part.name, name); }));
  }

  static std::string Listed(const std::vector<Part>& parts) {
    std::string list;
    for (const Part& part : parts) {
      if (!part.name.empty()) {
        list += part.role + ": " + part.name + (part.enabled ? "" : " (not enabled)") + "\n";
      }
    }
    return list;
  }

  TestSite site_;
};

TEST_F(DownloadRowsReadTest, TwoDownloadsOfOneNameReadApartAndEachControlNamesItsFile) {
  ClickLink(kUpperLink);
  std::vector<Part> parts;
  ASSERT_TRUE(
      WaitWhileRunning([&] { return Has(parts = Parts(), "progress bar", "big.bin"); }, 10s))
      << Listed(parts);
  ClickLink(kUpperLink);
  // GLib keeps a number and its unit together with a no-break space.
  const std::regex underWay("[0-9.]+\u00a0kB of 1\\.0\u00a0MB, [0-9]+ (s|min|h) left");
  const auto bothUnderWay = [&] {
    parts = Parts();
    return Has(parts, "label", "big.bin") && Has(parts, "label", "big (1).bin") &&
           Has(parts, "progress bar", "big.bin") && Has(parts, "progress bar", "big (1).bin") &&
           Has(parts, "push button", "Cancel big.bin") &&
           Has(parts, "push button", "Cancel big (1).bin") &&
           CountMatching(parts, "label", underWay) == 2 &&
           CountMatching(parts, "label", std::regex("1\\.0\u00a0MB")) == 2;
  };
  EXPECT_TRUE(WaitWhileRunning(bothUnderWay, 10s)) << Listed(parts);
  EXPECT_TRUE(Has(parts, "push button", platform::texts::kClearFinished, false))
      << "Clear Finished with nothing to clear\n"
      << Listed(parts);

  ClickLink(kLowerLink);
  const auto reportSaved = [&] {
    parts = Parts();
    return Has(parts, "label", "report.pdf") && Has(parts, "label", "2.0\u00a0kB") &&
           Has(parts, "push button", "Open report.pdf") &&
           Has(parts, "push button", "Show report.pdf in Folder") &&
           Has(parts, "push button", platform::texts::kClearFinished, true);
  };
  EXPECT_TRUE(WaitWhileRunning(reportSaved, 10s)) << Listed(parts);
}

}  // namespace
}  // namespace testing_support
