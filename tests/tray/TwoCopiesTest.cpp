// Two copies of the program show two icons, each restoring its own window.
#include "StatusNotifierTestHost.h"
#include "TrayFixture.h"

namespace testing_support {
namespace {

class TwoCopiesTest : public TrayFixture {
 protected:
  void StartBothAndMinimize() {
    copies_[0] = StartProgram();
    copies_[1] = StartProgram();
    for (auto& copy : copies_) {
      ASSERT_NO_FATAL_FAILURE(MinimizeToTheTray(copy.window));
    }
  }

  // Restores the copies one after the other with `restore` and checks that
  // each time only that copy's window came back.
  void ExpectEachRestoresItsOwn(const std::function<void(int copy)>& restore) {
    // Each copy counts its own clicks (or activations): the one's
    // double-click cannot pair with the other's. The next restore waits
    // until the window manager has settled the window just restored, which
    // would otherwise take the focus back from the next as it maps.
    for (int copy : {1, 0}) {
      SCOPED_TRACE("copy " + std::to_string(copy + 1));
      restore(copy);
      EXPECT_TRUE(WaitUntil([&] { return IsRestored(copies_[copy].window); }, 5s));
      if (copy == 1) {
        EXPECT_TRUE(IsWithdrawn(copies_[0].window)) << "the other copy came back too";
      }
      ASSERT_TRUE(windows_.WaitUntilSettled(copies_[copy].window));
    }
  }

  Running copies_[2];
};

TEST_F(TwoCopiesTest, InTheXEmbedTray) {
  TrayHost tray(TrayHost::Kind::XEmbed);
  StartBothAndMinimize();
  XWindow icons[2] = {};
  for (int copy : {0, 1}) {
    std::optional<XWindow> icon;
    ASSERT_TRUE(WaitUntil(
        [&] { return (icon = DockedIcon(copies_[copy].process->Pid())).has_value(); }, 2s));
    icons[copy] = *icon;
  }
  ASSERT_NE(icons[0], icons[1]);
  ExpectEachRestoresItsOwn([&](int copy) {
    const auto [x, y] = CentreOf(icons[copy]);
    input_.DoubleClick(x, y);
  });
}

TEST_F(TwoCopiesTest, InTheDBusTray) {
  TrayHost watcher(TrayHost::Kind::StatusNotifierWatcher);
  StatusNotifierTestHost host;
  host.Register();
  StartBothAndMinimize();
  StatusNotifierTestHost::Item items[2];
  for (int copy : {0, 1}) {
    const auto item = host.WaitForItemOf(copies_[copy].process->Pid(), 5s);
    ASSERT_TRUE(item.has_value());
    items[copy] = *item;
  }
  ASSERT_NE(items[0].name, items[1].name);
  ExpectEachRestoresItsOwn([&](int copy) { host.DoubleClick(items[copy]); });
}

}  // namespace
}  // namespace testing_support
