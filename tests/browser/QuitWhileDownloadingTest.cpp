// Closing the window while downloads run asks first whether to cancel them;
// asked to end by a signal, the program ends as when closed, without
// asking. Either way, what was cancelled leaves no partial file behind.
#include "PageSignals.h"
#include "ProgramFixture.h"
#include "platform/base/UserTexts.h"

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace testing_support {
namespace {

namespace fs = std::filesystem;

enum class Step {
  // The site sends half of the file, then holds the connection open.
  StartDownload,
  // The window's close button, as the user clicks it; the program asks.
  CloseWindow,
  // The question's buttons, clicked.
  Quit,
  KeepDownloading,
  Terminate,
};

using S = Step;

struct QuitCase {
  const char* name;
  std::vector<Step> steps;
  // How many downloads the question counts.
  int running;
};

// Where the links are in the window, below the pictures along the top.
constexpr int kPaneMiddle = 250;
constexpr int kFirstLink = 100;
constexpr int kSecondLinkBelow = 250;
// The files the links offer, in their order.
constexpr const char* kFiles[] = {"rates.bin", "trades.bin"};

constexpr const char* kQuestion1 = "Cancel 1 download and quit?";
constexpr const char* kQuestion2 = "Cancel 2 downloads and quit?";

class QuitWhileDownloadingTest : public ProgramFixture,
                                 public ::testing::WithParamInterface<QuitCase> {
 protected:
  void SetUp() override {
    // The upper half of the page is a link to one file, the lower to another.
    site_.Page("/obm/", R"(<body style="margin:0">
        <a href="/files/rates.bin" style="display:block;height:50vh">Rates</a>
        <a href="/files/trades.bin" style="display:block;height:50vh">Trades</a></body>)" +
                            PageSignals::WhenDrawn("home"));
    site_.Page("/obm/1.htm", "<p>Lower</p>");
    for (const char* name : kFiles) {
      site_.ServeUnfinishedFile(std::string("/files/") + name, TestSite::Fault::Stalled);
    }
    Start();
    ASSERT_TRUE(PageSignals::WaitFor(site_, "home", 1, 10s));
  }

  fs::path Folder() const { return home_.Path() / "Downloads"; }

  std::vector<std::string> FilesSaved() const {
    std::vector<std::string> names;
    if (fs::exists(Folder())) {
      for (const auto& entry : fs::directory_iterator(Folder())) {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }

  std::string Question() const { return reader_.AlertText(Pid()).value_or(""); }

  void ClickButton(const char* name) {
    std::optional<std::pair<int, int>> centre;
    ASSERT_TRUE(WaitUntil(
        [&] { return (centre = reader_.AlertButtonCentre(Pid(), name)).has_value(); }, 5s))
        << "no button " << name;
    input_.Click(centre->first, centre->second);
  }

  void Run(Step step) {
    switch (step) {
      case Step::StartDownload: {
        const auto requests = site_.Requests().size();
        // The main pane's upper link, then its lower one.
        const auto [x, y] = At(kPaneMiddle, kFirstLink + kSecondLinkBelow * started_);
        input_.Click(x, y);
        ++started_;
        ASSERT_TRUE(WaitUntil([&] { return site_.Requests().size() > requests; }, 10s));
        // Under way: its own partial file is in the folder (the engine's
        // .part.wkdownload beside the first one's counted as one more).
        const std::string partial = std::string(kFiles[started_ - 1]) + ".part";
        ASSERT_TRUE(WaitWhileRunning(
            [&] {
              const auto files = FilesSaved();
              return std::find(files.begin(), files.end(), partial) != files.end();
            },
            10s))
            << "no " << partial;
        break;
      }
      case Step::CloseWindow:
        windows_.Close(window_);
        ASSERT_TRUE(WaitWhileRunning([&] { return !Question().empty(); }, 10s)) << "no question";
        questionsSeen_.push_back(Question());
        break;
      case Step::Quit:
        ASSERT_NO_FATAL_FAILURE(ClickButton(platform::texts::kQuit));
        break;
      case Step::KeepDownloading:
        ASSERT_NO_FATAL_FAILURE(ClickButton(platform::texts::kKeepDownloading));
        ASSERT_TRUE(WaitWhileRunning([&] { return Question().empty(); }, 5s)) << "it stayed";
        break;
      case Step::Terminate:
        kill(Pid(), SIGTERM);
        break;
    }
  }

  TestSite site_;
  int started_ = 0;
  std::vector<std::string> questionsSeen_;
};

TEST_P(QuitWhileDownloadingTest, TheProgramEndsOnlyWhenToldAndLeavesNoPartialFile) {
  const QuitCase& quit = GetParam();
  for (Step step : quit.steps) {
    ASSERT_NO_FATAL_FAILURE(Run(step));
    if (step == Step::KeepDownloading) {
      EXPECT_FALSE(Program().HasExited()) << "it ended although the user kept downloading";
      EXPECT_TRUE(windows_.IsMapped(window_));
      const auto files = FilesSaved();
      EXPECT_NE(std::find(files.begin(), files.end(), "rates.bin.part"), files.end())
          << "the download went";
    }
  }
  EXPECT_EQ(Program().WaitForExit(15s), 0) << Program().Ending() << Program().StandardError();
  const char* expected = quit.running == 1 ? kQuestion1 : kQuestion2;
  for (const std::string& question : questionsSeen_) {
    EXPECT_NE(question.find(expected), std::string::npos) << question;
    EXPECT_NE(question.find(platform::texts::kKeepDownloading), std::string::npos) << question;
  }
  // Each close asks; a signal ends the program without asking.
  EXPECT_EQ(questionsSeen_.size(), static_cast<std::size_t>(std::count(
                                       quit.steps.begin(), quit.steps.end(), S::CloseWindow)));
  EXPECT_TRUE(FilesSaved().empty()) << "left in the download folder: " << FilesSaved().front();
}

INSTANTIATE_TEST_SUITE_P(
    Answers, QuitWhileDownloadingTest,
    ::testing::Values(
        QuitCase{"Quit", {S::StartDownload, S::CloseWindow, S::Quit}, 1},
        QuitCase{"KeepThenQuit",
                 {S::StartDownload, S::CloseWindow, S::KeepDownloading, S::CloseWindow, S::Quit},
                 1},
        QuitCase{"TwoDownloads", {S::StartDownload, S::StartDownload, S::CloseWindow, S::Quit}, 2},
        QuitCase{"TerminatedWithoutAsking", {S::StartDownload, S::Terminate}, 1},
        QuitCase{"TerminatedWhileAsking", {S::StartDownload, S::CloseWindow, S::Terminate}, 1},
        QuitCase{"KeepThenTerminated",
                 {S::StartDownload, S::CloseWindow, S::KeepDownloading, S::Terminate},
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
