// The icon in an XEmbed system tray: docked while the program runs, showing
// no tooltip and no menu, gone when the program ends.
#include "TrayFixture.h"

#include "ProgramInfo.h"
#include "platform/form/TApplication.h"
#include "platform/tray/TTrayIcon.h"
#include "platform/tray/TrayLog.h"

#include <gtkmm/builder.h>

#include <unistd.h>

namespace testing_support {
namespace {

// Longer than GTK's hover time before a tooltip opens (500 ms). GTK opens a
// tooltip on a timer from the pointer's last move, and starts none for a
// widget that has no tooltip: no event tells that none is coming, so a check
// that none came hovers this long.
constexpr auto kHoverTime = 1500ms;

class XEmbedIconTest : public TrayFixture {
 protected:
  TrayHost tray_{TrayHost::Kind::XEmbed};
};

TEST_F(XEmbedIconTest, TheIconIsDockedWhileTheProgramRunsAndLeavesWithIt) {
  auto program = StartProgram();
  const int pid = program.process->Pid();
  std::optional<XWindow> icon;
  ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(pid)).has_value(); }, 2s));
  EXPECT_EQ(windows_.Title(*icon), kCaption);

  windows_.Close(program.window);
  EXPECT_EQ(program.process->WaitForExit(10s), 0) << program.process->StandardError();
  EXPECT_FALSE(DockedIcon(pid).has_value());
}

TEST_F(XEmbedIconTest, HoveringAndClickingTheIconOpensNoTooltipAndNoMenu) {
  auto program = StartProgram();
  const int pid = program.process->Pid();
  std::optional<XWindow> icon;
  ASSERT_TRUE(WaitUntil([&] { return (icon = DockedIcon(pid)).has_value(); }, 2s));
  ASSERT_TRUE(windows_.WaitUntilSettled(*icon));
  const auto before = MappedWindows(pid);
  const auto [x, y] = CentreOf(*icon);
  input_.MoveTo(x, y);
  Pump(kHoverTime);
  EXPECT_EQ(MappedWindows(pid), before) << "a window opened on hovering the icon";
  // Each button a press of its own: GDK pairs presses of one button only.
  for (unsigned int button : {1u, 2u, 3u}) {
    SCOPED_TRACE("button " + std::to_string(button));
    const int decided = TrayDecisions(*program.process, platform::tray_log::kNotTheGesture);
    input_.Click(x, y, button);
    ASSERT_TRUE(
        WaitForTrayDecision(*program.process, platform::tray_log::kNotTheGesture, decided + 1))
        << "the icon did not take the press as nothing to do";
    ASSERT_TRUE(windows_.WaitForOwnerRoundTrip(program.window));
    EXPECT_EQ(MappedWindows(pid), before) << "a window opened on clicking the icon";
  }
}

struct TooltipCase {
  const char* hint;
  bool shown;
};

// The same hover over an icon made in this process from a description with
// a hint and without: the look for a tooltip above sees one where there is.
TEST_F(XEmbedIconTest, AHintIsShownAsATooltipAndNoHintAsNone) {
  platform::TApplication application(program::Name, platform::Resources(program::ResourcePrefix),
                                     program::IconName);
  application.Initialize();
  g_type_ensure(platform::TTrayIcon::DescriptionType());
  const TooltipCase cases[] = {{"", false}, {"Exchange rates", true}};
  for (const auto& [hint, shown] : cases) {
    SCOPED_TRACE(std::string("hint \"") + hint + "\"");
    auto builder = Gtk::Builder::create_from_string(
        std::string("<interface><object class=\"TTrayIcon\" id=\"Icon\">"
                    "<property name=\"visible\">True</property>"
                    "<property name=\"hint\">") +
        hint + "</property></object></interface>");
    Gtk::Window form;
    form.set_title(kCaption);
    platform::TTrayIcon icon(form, gtk_builder_get_object(builder->gobj(), "Icon"), "Icon");
    std::optional<XWindow> docked;
    ASSERT_TRUE(WaitUntil([&] { return (docked = DockedIcon(getpid())).has_value(); }, 2s));
    // Docked, the icon is then given its place in the tray.
    ASSERT_TRUE(windows_.WaitUntilSettled(*docked));
    const auto before = MappedWindows(getpid());
    // Away and back: the pointer enters the icon, wherever it was. The X
    // server reports both moves in order, and GTK takes them so.
    input_.MoveTo(kAside.first, kAside.second);
    const auto [x, y] = CentreOf(*docked);
    input_.MoveTo(x, y);
    if (shown) {
      EXPECT_TRUE(
          WaitUntil([&] { return MappedWindows(getpid()).size() == before.size() + 1; }, 5s))
          << "no tooltip";
    } else {
      Pump(kHoverTime);
    }
    EXPECT_EQ(MappedWindows(getpid()).size(), before.size() + (shown ? 1 : 0));
    input_.MoveTo(kAside.first, kAside.second);
  }
}

}  // namespace
}  // namespace testing_support
