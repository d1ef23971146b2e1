// Each pane's zoom, set with the keys, is kept across a restart, each pane
// its own, under a key that says whose it is and as it was set; Ctrl+0 takes
// it back to none, and that is kept too; the file of an earlier version is
// read. The pages tell the site their width in CSS pixels, which the zoom
// divides.
#include "ProgramFixture.h"

#include <X11/keysym.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

constexpr const char* kWidth = "/obm/width";
// Where the lower pane is in the window's client area.
constexpr int kLowerPaneMiddleX = 256;
constexpr int kLowerPaneMiddleY = 580;

std::string TellsWidth(const std::string& pane) {
  return "<p>" + pane + "</p><script>const tell = () => fetch('width?pane=" + pane +
         "&w=' + innerWidth); tell(); addEventListener('resize', tell);</script>";
}

class ZoomKeptTest : public ProgramFixture {
 protected:
  void SetUp() override {
    site_.Page("/obm/", TellsWidth("main"));
    site_.Page("/obm/1.htm", TellsWidth("lower"));
    site_.Handle(kWidth, [](const TestSite::Request&) { return TestSite::Response{}; });
  }

  // The last width the pane's page told, 0 for none.
  int LastWidth(const std::string& pane) const {
    int width = 0;
    for (const auto& request : site_.Requests()) {
      if (request.path == kWidth && request.query.starts_with("pane=" + pane + "&w=")) {
        width = std::stoi(request.query.substr(request.query.find("&w=") + 3));
      }
    }
    return width;
  }

  [[nodiscard]] bool WaitForWidth(const std::string& pane, int width) const {
    return WaitWhileRunning([&] { return LastWidth(pane) == width; }, 10s);
  }
  [[nodiscard]] bool WaitForBothWidths() const {
    return WaitWhileRunning([&] { return LastWidth("main") > 0 && LastWidth("lower") > 0; }, 10s);
  }

  void FocusLowerPane() {
    const auto [x, y] = At(kLowerPaneMiddleX, kLowerPaneMiddleY);
    input_.Click(x, y);
  }

  std::filesystem::path SettingsFile() const {
    return home_.Path() / ".config" / "zolvat-x-change" / "settings.ini";
  }
  std::string Settings() const {
    std::ifstream file(SettingsFile());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  void Restart() {
    windows_.Close(window_);
    ASSERT_EQ(Program().WaitForExit(10s), 0) << Program().StandardError();
    site_.ClearRequests();
    Start();
    ASSERT_TRUE(WaitForBothWidths()) << "the pages did not tell their widths";
  }

  TestSite site_;
};

TEST_F(ZoomKeptTest, EachPanesZoomSurvivesARestartAndCtrlZeroTakesItBack) {
  Start();
  ASSERT_TRUE(WaitForBothWidths()) << "the pages did not tell their widths";
  const int mainWidth = LastWidth("main");
  const int lowerWidth = LastWidth("lower");

  // Two steps in for the main pane (1.25), one out for the lower (0.9).
  ClickMainPane();
  input_.Key("plus", XK_Control_L);
  input_.Key("plus", XK_Control_L);
  ASSERT_TRUE(WaitWhileRunning([&] { return LastWidth("main") < mainWidth * 0.85; }, 10s))
      << LastWidth("main");
  FocusLowerPane();
  input_.Key("minus", XK_Control_L);
  ASSERT_TRUE(WaitWhileRunning([&] { return LastWidth("lower") > lowerWidth; }, 10s));
  const int zoomedMain = LastWidth("main");
  const int zoomedLower = LastWidth("lower");

  Restart();
  EXPECT_TRUE(WaitForWidth("main", zoomedMain)) << LastWidth("main");
  EXPECT_TRUE(WaitForWidth("lower", zoomedLower)) << LastWidth("lower");

  ClickMainPane();
  input_.Key("0", XK_Control_L);
  EXPECT_TRUE(WaitForWidth("main", mainWidth)) << LastWidth("main");

  Restart();
  EXPECT_TRUE(WaitForWidth("main", mainWidth)) << LastWidth("main");
  EXPECT_TRUE(WaitForWidth("lower", zoomedLower)) << LastWidth("lower");
}

TEST_F(ZoomKeptTest, TheFileOfAnEarlierVersionIsReadAndTheKeysSayWhoseZoomTheyKeep) {
  Start();
  ASSERT_TRUE(WaitForBothWidths()) << "the pages did not tell their widths";
  const int mainWidth = LastWidth("main");
  const int lowerWidth = LastWidth("lower");
  windows_.Close(window_);
  ASSERT_EQ(Program().WaitForExit(10s), 0) << Program().StandardError();
  // As an earlier version wrote it: the panes' names in the window
  // description, and 17 digits.
  std::filesystem::create_directories(SettingsFile().parent_path());
  std::filesystem::permissions(SettingsFile().parent_path(), std::filesystem::perms::owner_all);
  std::ofstream(SettingsFile())
      << "[zoom]\nCppWebBrowser1=1.25\nCppWebBrowser2=0.90000000000000002\n";

  site_.ClearRequests();
  Start();
  ASSERT_TRUE(WaitForBothWidths()) << "the pages did not tell their widths";
  EXPECT_TRUE(WaitWhileRunning([&] { return LastWidth("main") < mainWidth * 0.85; }, 10s))
      << "the main pane's zoom was not read: " << LastWidth("main") << " of " << mainWidth;
  EXPECT_TRUE(WaitWhileRunning([&] { return LastWidth("lower") > lowerWidth; }, 10s))
      << "the lower pane's zoom was not read: " << LastWidth("lower") << " of " << lowerWidth;

  // One step out of 1.25 is 1.1: kept as that.
  const int zoomedMain = LastWidth("main");
  ClickMainPane();
  input_.Key("minus", XK_Control_L);
  ASSERT_TRUE(WaitWhileRunning([&] { return LastWidth("main") > zoomedMain; }, 10s));
  std::string text;
  EXPECT_TRUE(WaitWhileRunning(
      [&] { return (text = Settings()).find("\nmain-pane=1.1\n") != std::string::npos; }, 5s))
      << text;
  EXPECT_NE(text.find("\nlower-pane=0.9\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("CppWebBrowser"), std::string::npos) << text;
}

}  // namespace
}  // namespace testing_support
