// The program on a Wayland desktop, as users meet it there: weston with
// XWayland, and the tray through the D-Bus protocol (such desktops have no
// XEmbed tray). The test looks at XWayland's windows on a connection of its
// own, as on any X display.
#include "DisplayOverride.h"
#include "ManagerRequests.h"
#include "PanePixels.h"
#include "ProgramProcess.h"
#include "ScreenReader.h"
#include "StatusNotifierTestHost.h"
#include "TempFolder.h"
#include "TestSite.h"
#include "TrayHost.h"
#include "Wait.h"
#include "WestonDesktop.h"
#include "XWindows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace testing_support {
namespace {

class XWaylandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site");
    panel_.Register();
  }

  std::unique_ptr<ProgramProcess> Start(std::map<std::string, std::string> environment = {}) {
    environment.merge(desktop_.Environment());
    return std::make_unique<ProgramProcess>(home_.Path(), environment);
  }

  // Weston lists no clients on the root window: the program's mapped
  // top-level window with the caption.
  std::optional<XWindow> WaitForWindow(const ProgramProcess& program) const {
    std::optional<XWindow> found;
    WaitUntil(
        [&] {
          for (XWindow window : windows_.WindowsOf(program.Pid())) {
            if (windows_.Title(window) == kCaption && windows_.IsMapped(window)) {
              found = window;
              return true;
            }
          }
          return program.HasExited();
        },
        20s);
    return found;
  }

  WestonDesktop desktop_;
  // The test's own X connections go to XWayland: set before any is made.
  DisplayOverride onXWayland_{desktop_.XDisplay()};
  TrayHost watcher_{TrayHost::Kind::StatusNotifierWatcher};
  StatusNotifierTestHost panel_;
  TempFolder home_;
  TestSite site_;
  XWindows windows_;
  ManagerRequests manager_{windows_};
};

// GDK_BACKEND as users set it on Wayland desktops; "" leaves it unset.
class GdkBackendTest : public XWaylandTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GdkBackendTest, TheWindowComesUpThroughXWaylandWithItsTrayIcon) {
  std::map<std::string, std::string> environment;
  if (*GetParam() != '\0') {
    environment["GDK_BACKEND"] = GetParam();
  }
  auto program = Start(environment);
  const auto window = WaitForWindow(*program);
  ASSERT_TRUE(window.has_value()) << program->StandardError();
  const auto client = windows_.ClientArea(*window);
  EXPECT_EQ(client.width, 513);
  EXPECT_EQ(client.height, 649);
  EXPECT_TRUE(panel_.WaitForItemOf(program->Pid(), 10s).has_value())
      << "the tray icon must be offered over D-Bus";

  manager_.Close(*window);
  EXPECT_EQ(program->WaitForExit(10s), 0) << program->StandardError();
}

INSTANTIATE_TEST_SUITE_P(Backends, GdkBackendTest,
                         ::testing::Values("wayland", "wayland,x11", "x11", "*", ""));

TEST_F(XWaylandTest, BothPanesShowTheirPagesOnEveryStart) {
  constexpr int kStarts = 5;
  for (int start = 1; start <= kStarts; ++start) {
    auto program = Start();
    const auto window = WaitForWindow(*program);
    ASSERT_TRUE(window.has_value()) << program->StandardError();
    PanePixels pixels;
    const bool painted = WaitUntil(
        [&] {
          pixels = PanePixels::Of(windows_, *window);
          return pixels.BothPainted();
        },
        20s);
    EXPECT_TRUE(painted) << "start " << start << ": the main pane shows " << pixels.mainHeader
                         << " pixels of its page's header, the lower pane " << pixels.lowerText
                         << " of its text";
  }
}

// A display number that no X server uses: no socket for it.
std::string UnusedXDisplay() {
  for (int number = 90;; ++number) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
      return ":" + std::to_string(number);
    }
  }
}

TEST_F(XWaylandTest, WithoutXWaylandABoxOnTheWaylandDisplaySaysWhatIsMissing) {
  ScreenReader reader;
  auto program = Start({{"DISPLAY", UnusedXDisplay()}, {"GDK_BACKEND", "wayland"}});
  std::optional<std::string> text;
  ASSERT_TRUE(WaitUntil(
      [&] {
        text = reader.AlertText(program->Pid());
        return text.has_value() || program->HasExited();
      },
      20s))
      << program->StandardError();
  ASSERT_TRUE(text.has_value()) << "no box; the program said: " << program->StandardError();
  EXPECT_NE(text->find("XWayland"), std::string::npos) << *text;
  EXPECT_TRUE(reader.PressAlertButton(program->Pid(), "OK"));
  EXPECT_EQ(program->WaitForExit(10s), 1) << program->StandardError();
}

TEST_F(XWaylandTest, WithNoDisplayAtAllTheProgramSaysSoAndEndsWithStatusOne) {
  auto program = Start({{"DISPLAY", UnusedXDisplay()}, {"WAYLAND_DISPLAY", "none-here"}});
  EXPECT_EQ(program->WaitForExit(20s), 1);
  EXPECT_NE(program->StandardError().find("Cannot open the X display"), std::string::npos)
      << program->StandardError();
}

}  // namespace
}  // namespace testing_support
