// Each pane's zoom, set with the keys or with Ctrl and the mouse's wheel
// over the pane, is kept across a restart, each pane its own, under a key
// that says whose it is and as it was set; Ctrl+0 takes it back to none, and
// that is kept too; the file of an earlier version is read. The wheel
// without Ctrl scrolls the page and leaves the zoom. The pages tell the site
// their width in CSS pixels, which the zoom divides, and when they scroll.
#include "ProgramFixture.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {
namespace {

constexpr const char* kWidth = "/obm/width";
constexpr const char* kScrolled = "/obm/scrolled";
// Where the lower pane is in the window's client area.
constexpr int kLowerPaneMiddleX = 256;
constexpr int kLowerPaneMiddleY = 580;

std::string TellsWidth(const std::string& pane) {
  return "<p>" + pane + "</p><div style='height:3000px'></div><script>const tell = () => " +
         "fetch('width?pane=" + pane + "&w=' + innerWidth); tell(); " +
         "addEventListener('resize', tell); addEventListener('scroll', () => " +
         "fetch('scrolled?pane=" + pane + "'), {once: true});</script>";
}

// How the user zooms a pane.
enum class Way { Keys, Wheel };

class ZoomKeptTest : public ProgramFixture, public ::testing::WithParamInterface<Way> {
 protected:
  void SetUp() override {
    site_.Page("/obm/", TellsWidth("main"));
    site_.Page("/obm/1.htm", TellsWidth("lower"));
    site_.Handle(kWidth, [](const TestSite::Request&) { return TestSite::Response{}; });
    site_.Handle(kScrolled, [](const TestSite::Request&) { return TestSite::Response{}; });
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

  // Zooms the pane in (steps > 0) or out by the steps, the way the case
  // has: the keys in the pane that has the focus, or the wheel over it.
  void Zoom(Pane pane, int steps) {
    const auto [x, y] = pane == Pane::Main
                            ? At(kMainPaneWidth / 2, kMainPaneTop + kMainPaneHeight / 2)
                            : At(kLowerPaneMiddleX, kLowerPaneMiddleY);
    if (GetParam() == Way::Wheel) {
      input_.Wheel(x, y, steps, XK_Control_L);
      return;
    }
    input_.Click(x, y);
    for (int step = 0; step < std::abs(steps); ++step) {
      input_.Key(steps > 0 ? "plus" : "minus", XK_Control_L);
    }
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

TEST_P(ZoomKeptTest, EachPanesZoomSurvivesARestartAndCtrlZeroTakesItBack) {
  Start();
  ASSERT_TRUE(WaitForBothWidths()) << "the pages did not tell their widths";
  const int mainWidth = LastWidth("main");
  const int lowerWidth = LastWidth("lower");

  if (GetParam() == Way::Wheel) {
    const auto [x, y] = At(kMainPaneWidth / 2, kMainPaneTop + kMainPaneHeight / 2);
    input_.Wheel(x, y, -1);
    ASSERT_TRUE(site_.WaitForRequests(kScrolled, 1, 10s)) << "the wheel did not scroll the page";
    EXPECT_EQ(LastWidth("main"), mainWidth) << "the wheel without Ctrl zoomed";
  }
  // Two steps in for the main pane (1.25), one out for the lower (0.9).
  Zoom(Pane::Main, 2);
  ASSERT_TRUE(WaitWhileRunning([&] { return LastWidth("main") < mainWidth * 0.85; }, 10s))
      << LastWidth("main");
  Zoom(Pane::Lower, -1);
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

INSTANTIATE_TEST_SUITE_P(Ways, ZoomKeptTest, ::testing::Values(Way::Keys, Way::Wheel),
                         [](const auto& info) {
                           return std::string(info.param == Way::Keys ? "Keys" : "Wheel");
                         });

}  // namespace
}  // namespace testing_support
