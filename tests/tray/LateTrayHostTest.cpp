// A program started with the session, beside a panel that comes up a moment
// later: start-up waits for the tray host, runs the main loop meanwhile, and
// comes up with its icon once the host is there, its window shown and its
// pages asked for only then.
#include "StatusNotifierTestHost.h"
#include "TrayFixture.h"

#include "TestSite.h"

#include <chrono>

namespace testing_support {
namespace {

struct LateHost {
  const char* name;
  TrayHost::Kind kind;
  std::chrono::milliseconds after;
  // The D-Bus watcher runs from the start (a service of the session) and
  // only its host (the panel) comes late.
  bool watcherFirst = false;
};

class LateTrayHostTest : public TrayFixture, public ::testing::WithParamInterface<LateHost> {
 protected:
  void SetUp() override { site_.ServeFolder(ZOLVAT_TEST_DATA_DIR "/site"); }

  void StartHost(const LateHost& late) {
    if (late.kind == TrayHost::Kind::XEmbed) {
      tray_.emplace(TrayHost::Kind::XEmbed);
      return;
    }
    if (!watcher_) {
      watcher_.emplace(TrayHost::Kind::StatusNotifierWatcher);
    }
    host_.emplace();
    host_->Register();
  }

  TestSite site_;
  std::optional<TrayHost> tray_;
  std::optional<TrayHost> watcher_;
  std::optional<StatusNotifierTestHost> host_;
};

TEST_P(LateTrayHostTest, TheProgramComesUpWithItsIconWhenTheHostComes) {
  const LateHost& late = GetParam();
  if (late.watcherFirst) {
    watcher_.emplace(TrayHost::Kind::StatusNotifierWatcher);
  }
  const auto program = StartCopy();
  const int pid = program->Pid();
  const auto hostDue = std::chrono::steady_clock::now() + late.after;
  bool windowSeen = false;
  ASSERT_TRUE(WaitUntil(
      [&] {
        windowSeen = windowSeen || windows_.ClientTitled(pid, kCaption).has_value();
        return program->HasExited() || std::chrono::steady_clock::now() >= hostDue;
      },
      late.after + 1s));
  ASSERT_FALSE(program->HasExited()) << program->StandardError();
  EXPECT_FALSE(windowSeen) << "the window was shown before the tray was there";
  EXPECT_EQ(site_.CountOf("/obm/"), 0) << "the page was asked for before the tray was there";

  StartHost(late);
  const XWindow window = WaitForWindow(*program);
  if (late.kind == TrayHost::Kind::XEmbed) {
    EXPECT_TRUE(WaitUntil([&] { return DockedIcon(pid).has_value(); }, 2s));
  } else {
    EXPECT_TRUE(host_->WaitForItemOf(pid, 5s).has_value());
  }
  EXPECT_TRUE(site_.WaitForRequests("/obm/", 1, 10s));
  // The icon takes the window to the tray, as if the tray had been first.
  ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(window));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, LateTrayHostTest,
    ::testing::Values(
        LateHost{"XEmbedTrayAfterHalfASecond", TrayHost::Kind::XEmbed, 500ms},
        LateHost{"XEmbedTrayAfterTwoSeconds", TrayHost::Kind::XEmbed, 2s},
        LateHost{"WatcherAndHostAfterHalfASecond", TrayHost::Kind::StatusNotifierWatcher, 500ms},
        LateHost{"WatcherAndHostAfterTwoSeconds", TrayHost::Kind::StatusNotifierWatcher, 2s},
        LateHost{"HostAfterTwoSecondsBesideAWatcher", TrayHost::Kind::StatusNotifierWatcher, 2s,
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace testing_support
