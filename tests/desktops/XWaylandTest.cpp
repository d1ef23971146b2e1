// The program on Wayland desktops, as users meet it there: weston and
// GNOME's mutter, each with XWayland, and the tray through the D-Bus
// protocol (such desktops have no XEmbed tray); the panes' painting also on
// the test display's own openbox. The test looks at XWayland's windows on a
// connection of its own, as on any X display.
#include "EnvironmentOverride.h"
#include "KernelFeatures.h"
#include "ManagerRequests.h"
#include "MutterDesktop.h"
#include "PanePixels.h"
#include "ProgramProcess.h"
#include "ProgramWindow.h"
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

// Openbox: the test display itself, no Wayland compositor.
enum class Compositor { Openbox, Weston, Mutter };

std::unique_ptr<WaylandDesktop> StartDesktop(Compositor compositor) {
  switch (compositor) {
    case Compositor::Weston:
      return std::make_unique<WestonDesktop>();
    case Compositor::Mutter:
      return std::make_unique<MutterDesktop>();
    default:
      return nullptr;
  }
}

std::string NameOf(const ::testing::TestParamInfo<Compositor>& info) {
  switch (info.param) {
    case Compositor::Weston:
      return "Weston";
    case Compositor::Mutter:
      return "Mutter";
    default:
      return "Openbox";
  }
}

class DesktopFixture : public ::testing::Test {
 protected:
  explicit DesktopFixture(Compositor compositor) : desktop_(StartDesktop(compositor)) {}

  void SetUp() override {
    site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site");
    panel_.Register();
  }

  std::unique_ptr<ProgramProcess> Start(std::map<std::string, std::string> environment = {}) {
    if (desktop_) {
      environment.merge(desktop_->Environment());
    }
    return std::make_unique<ProgramProcess>(home_.Path(), environment);
  }

  std::unique_ptr<WaylandDesktop> desktop_;
  // The test's own X connections go to XWayland: set before any is made.
  EnvironmentOverride onXWayland_{desktop_ ? desktop_->XEnvironment()
                                           : std::map<std::string, std::string>{}};
  TrayHost watcher_{TrayHost::Kind::StatusNotifierWatcher};
  StatusNotifierTestHost panel_;
  TempFolder home_;
  TestSite site_;
  XWindows windows_;
};

// On each Wayland compositor.
class XWaylandTest : public ::testing::WithParamInterface<Compositor>, public DesktopFixture {
 protected:
  XWaylandTest() : DesktopFixture(GetParam()) {}
};

// On each compositor and on plain X: a pane's one-row paint from the other
// pane is no XWayland matter.
class PaneTest : public ::testing::WithParamInterface<Compositor>, public DesktopFixture {
 protected:
  PaneTest() : DesktopFixture(GetParam()) { SkipWithoutWebSandbox(); }
};

// GDK_BACKEND as users set it on Wayland desktops; "" leaves it unset.
class GdkBackendTest : public ::testing::WithParamInterface<const char*>, public DesktopFixture {
 protected:
  GdkBackendTest() : DesktopFixture(Compositor::Weston) { SkipWithoutWebSandbox(); }
};

TEST_P(GdkBackendTest, TheWindowComesUpThroughXWaylandWithItsTrayIcon) {
  std::map<std::string, std::string> environment;
  if (*GetParam() != '\0') {
    environment["GDK_BACKEND"] = GetParam();
  }
  auto program = Start(environment);
  const auto window = WaitForProgramWindow(windows_, *program);
  ASSERT_TRUE(window.has_value()) << program->StandardError();
  const auto client = windows_.ClientArea(*window);
  EXPECT_EQ(client.width, 513);
  EXPECT_EQ(client.height, 649);
  EXPECT_TRUE(panel_.WaitForItemOf(program->Pid(), 10s).has_value())
      << "the tray icon must be offered over D-Bus";

  ManagerRequests(windows_).Close(*window);
  EXPECT_EQ(program->WaitForExit(10s), 0) << program->StandardError();
}

INSTANTIATE_TEST_SUITE_P(Backends, GdkBackendTest,
                         ::testing::Values("wayland", "wayland,x11", "x11", "*", ""));

TEST_P(PaneTest, BothPanesShowTheirPagesOnEveryStart) {
  // A pane that stayed white did so on some starts only.
  constexpr int kStarts = 10;
  for (int start = 1; start <= kStarts; ++start) {
    auto program = Start();
    const auto window = WaitForProgramWindow(windows_, *program);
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

INSTANTIATE_TEST_SUITE_P(Desktops, PaneTest,
                         ::testing::Values(Compositor::Openbox, Compositor::Weston,
                                           Compositor::Mutter),
                         NameOf);

// A display number that no X server uses: no socket for it.
std::string UnusedXDisplay() {
  for (int number = 90;; ++number) {
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
      return ":" + std::to_string(number);
    }
  }
}

TEST_P(XWaylandTest, WithoutXWaylandABoxOnTheWaylandDisplaySaysWhatIsMissing) {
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

INSTANTIATE_TEST_SUITE_P(Compositors, XWaylandTest,
                         ::testing::Values(Compositor::Weston, Compositor::Mutter), NameOf);

TEST(NoDisplayTest, WithNoDisplayAtAllTheProgramSaysSoAndEndsWithStatusOne) {
  TempFolder home;
  ProgramProcess program(home.Path(),
                         {{"DISPLAY", UnusedXDisplay()}, {"WAYLAND_DISPLAY", "none-here"}});
  EXPECT_EQ(program.WaitForExit(20s), 1);
  EXPECT_NE(program.StandardError().find("Cannot open the X display"), std::string::npos)
      << program.StandardError();
}

}  // namespace
}  // namespace testing_support
