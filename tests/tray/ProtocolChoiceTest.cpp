// Which tray the icon goes to, decided at start: the XEmbed tray when there
// is one, else the D-Bus tray when a host has registered with its watcher,
// else, when neither turns up in the time start-up waits for one, start-up
// fails.
#include "KernelFeatures.h"
#include "StatusNotifierTestHost.h"
#include "TrayFixture.h"

#include "ProgramInfo.h"
#include "Unit1.h"
#include "platform/browser/session/WebSession.h"
#include "platform/form/TApplication.h"
#include "platform/tray/TTrayIcon.h"
#include "platform/tray/TrayLog.h"

#include <gdk/gdk.h>
#include <glibmm/main.h>

#include <unistd.h>

#include <chrono>

namespace testing_support {
namespace {

constexpr const char* kNoTray = "Cannot Create System Shell Notification Icon";

enum class Outcome { XEmbedIcon, StatusNotifierItem, Failure };

struct Desktop {
  const char* name;
  bool xembedTray;
  bool watcher;
  bool registeredHost;
  Outcome outcome;
};

class ProtocolChoiceTest : public TrayFixture, public ::testing::WithParamInterface<Desktop> {
 protected:
  void StartHosts(const Desktop& desktop) {
    if (desktop.xembedTray) {
      tray_.emplace(TrayHost::Kind::XEmbed);
    }
    if (desktop.watcher) {
      watcher_.emplace(TrayHost::Kind::StatusNotifierWatcher);
      host_.emplace();
      if (desktop.registeredHost) {
        host_->Register();
      }
    }
  }

  std::optional<TrayHost> tray_;
  std::optional<TrayHost> watcher_;
  std::optional<StatusNotifierTestHost> host_;
};

TEST_P(ProtocolChoiceTest, TheIconGoesToTheTrayTheDesktopHasOrStartUpFails) {
  const Desktop& desktop = GetParam();
  StartHosts(desktop);
  if (desktop.outcome == Outcome::Failure) {
    const auto started = std::chrono::steady_clock::now();
    const auto copy = StartCopy();
    ProgramProcess& program = *copy;
    const std::string boxTitle = platform::TApplication::TitleFrom(program::Name);
    bool windowSeen = false;
    std::optional<XWindow> box;
    ASSERT_TRUE(WaitUntil(
        [&] {
          windowSeen = windowSeen || windows_.ClientTitled(program.Pid(), kCaption).has_value();
          return (box = windows_.ClientTitled(program.Pid(), boxTitle)).has_value();
        },
        platform::TTrayIcon::kHostWait + 15s))
        << "no error box; " << program.StandardError();
    EXPECT_GE(std::chrono::steady_clock::now() - started, platform::TTrayIcon::kHostWait)
        << "the program did not wait for a tray to turn up";
    ASSERT_TRUE(WaitUntil([&] { return windows_.ActiveWindow() == box; }, 5s));
    input_.Key("Return");
    EXPECT_EQ(program.WaitForExit(5s), 1) << program.StandardError();
    EXPECT_FALSE(windowSeen) << "the window was shown";
    return;
  }
  auto program = StartProgram();
  const int pid = program.process->Pid();
  if (desktop.outcome == Outcome::XEmbedIcon) {
    EXPECT_TRUE(WaitUntil([&] { return DockedIcon(pid).has_value(); }, 2s));
    // The protocol is chosen once, at start: an item beside the icon would
    // follow a choice of the D-Bus tray.
    ASSERT_TRUE(WaitForTrayDecision(*program.process, platform::tray_log::kXEmbedChosen));
    EXPECT_EQ(TrayDecisions(*program.process, platform::tray_log::kDBusChosen), 0);
    if (host_) {
      EXPECT_FALSE(host_->ItemOf(pid).has_value()) << "an item beside the XEmbed icon";
    }
  } else {
    EXPECT_TRUE(host_->WaitForItemOf(pid, 5s).has_value());
    EXPECT_FALSE(DockedIcon(pid).has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, ProtocolChoiceTest,
    ::testing::Values(Desktop{"BothTrays", true, true, true, Outcome::XEmbedIcon},
                      Desktop{"XEmbedTrayOnly", true, false, false, Outcome::XEmbedIcon},
                      Desktop{"StatusNotifierHostOnly", false, true, true,
                              Outcome::StatusNotifierItem},
                      Desktop{"WatcherWithoutHost", false, true, false, Outcome::Failure},
                      Desktop{"NoTray", false, false, false, Outcome::Failure}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside this process, to read the error itself: with no tray the window is
// not made, with the message the error box shows, after a wait that runs the
// main loop.
TEST(NoTrayTest, CreatingTheWindowWithoutATrayFailsWithTheMessageAndShowsNothing) {
  if (const auto refused = WebSandboxRefused()) {
    GTEST_SKIP() << *refused;
  }
  ASSERT_FALSE(TrayHost::Serving(TrayHost::Kind::XEmbed));
  ASSERT_FALSE(TrayHost::Serving(TrayHost::Kind::StatusNotifierWatcher));
  std::optional<platform::WebSession> session;
  platform::TApplication application(program::Name, platform::Resources(program::ResourcePrefix),
                                     program::IconName);
  application.Initialize();
  session.emplace(
      platform::EnginePreconditions(),
      platform::WebSession::Program{program::Name, program::DisplayName, program::AppId},
      application.Stored(), platform::Site(program::SiteOrigin));
  // The wait runs the main loop, so that the news of a tray reach it.
  bool ticked = false;
  Glib::signal_timeout().connect_once([&] { ticked = true; }, 100);
  std::string message;
  try {
    application.CreateForm(Form1, *session);
  } catch (const platform::Exception& error) {
    message = error.Message();
  }
  EXPECT_EQ(message, kNoTray);
  EXPECT_TRUE(ticked) << "the main loop did not run while start-up waited for a tray";
  // Whatever this process asked the X server to map has reached it, and the
  // window manager has taken it.
  gdk_display_sync(gdk_display_get_default());
  XWindows windows;
  ASSERT_TRUE(windows.WaitForManagerRoundTrip());
  EXPECT_TRUE(windows.ClientsOf(getpid()).empty()) << "a window was shown";
}

}  // namespace
}  // namespace testing_support
