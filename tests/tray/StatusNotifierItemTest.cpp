// The icon as a StatusNotifierItem, with the test as the tray host: what the
// item shows, what the host's calls do, and that it leaves with the program.
#include "StatusNotifierTestHost.h"
#include "TrayFixture.h"

#include "ProgramInfo.h"
#include "platform/base/Resources.h"
#include "platform/tray/TrayLog.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <vector>

namespace testing_support {
namespace {

// Runs the program against a D-Bus watcher and a host played by the test, then inspects the item
// it registers and sends it the host's method calls. SetUp registers the host, starts the program
// and keeps the item found by process id, which the tests then address through item_. Effects are
// read from outside: properties over the bus, window state from the X display, and the program's
// logged tray decisions where a call should change nothing.
class StatusNotifierItemTest : public TrayFixture {
 protected:
  void SetUp() override {
    // Must come before the program starts: a watcher without a registered host does not count as a
    // tray, and start-up would wait for one and fail.
    host_.Register();
    program_ = StartProgram();
    const auto item = host_.WaitForItemOf(program_.process->Pid(), 5s);
    ASSERT_TRUE(item.has_value()) << "the program registered no item with the watcher";
    item_ = *item;
  }

  std::string Printed(const char* property) const {
    std::string error;
    const Variant value = host_.Property(item_, property, &error);
    if (!value) {
      // A missing property comes back as text, so the comparison in the caller fails with the bus
      // error in its output.
      return "no " + std::string(property) + ": " + error;
    }
    // FALSE leaves out type annotations, so a string prints as 'Active', quotes included; the
    // expected values are written that way.
    const platform::CharPtr text(g_variant_print(value.get(), FALSE));
    return text.get();
  }

  // Declared before the host and the program, so it is up before either and, as members go in
  // reverse order, outlasts both.
  TrayHost watcher_{TrayHost::Kind::StatusNotifierWatcher};
  StatusNotifierTestHost host_;
  Running program_;
  StatusNotifierTestHost::Item item_;
};

TEST_F(StatusNotifierItemTest, TheItemHasATitleAndIdAndNoTooltipOrMenu) {
  const std::pair<const char*, std::string> properties[] = {
      {"Category", "'ApplicationStatus'"},
      {"Id", "'" + std::string(program::Name) + "'"},
      {"Title", "'" + std::string(kCaption) + "'"},
      {"Status", "'Active'"},
      {"IconName", "''"},
      {"ToolTip", "('', [], '', '')"},
      {"ItemIsMenu", "false"},
  };
  for (const auto& [property, expected] : properties) {
    EXPECT_EQ(Printed(property), expected) << property;
  }
  EXPECT_EQ(host_.Property(item_, "Menu"), nullptr) << "the item offers a menu";
  EXPECT_TRUE(DockedIcon(program_.process->Pid()) == std::nullopt);
}

TEST_F(StatusNotifierItemTest, TheIconIsTheApplicationIconAsArgbPixels) {
  GError* error = nullptr;
  const std::string path = std::string(program::ResourcePrefix) + "/" + program::IconName;
  const auto ownedIcon = platform::AdoptGObject(gdk_pixbuf_new_from_resource(path.c_str(), &error));
  // Takes over the error only after the call above has had its chance to set it; null when the
  // icon loaded.
  const platform::ErrorPtr failure(error);
  ASSERT_TRUE(ownedIcon) << (failure ? failure->message : "no icon");
  GdkPixbuf* icon = ownedIcon.get();
  const Variant pixmaps = host_.Property(item_, "IconPixmap");
  ASSERT_NE(pixmaps, nullptr);
  // The icon drawn for each screen scale, 32 x 32 first; the host picks.
  ASSERT_EQ(g_variant_n_children(pixmaps.get()),
            static_cast<gsize>(platform::Resources::kLargestScale));
  // Entry scale - 1 holds the icon for that scale, so entry 1 must be 64 wide. Scale 1 is left to
  // the full pixel comparison below.
  for (int scale = 2; scale <= platform::Resources::kLargestScale; ++scale) {
    gint side = 0;
    g_variant_get_child(pixmaps.get(), scale - 1, "(ii@ay)", &side, nullptr, nullptr);
    EXPECT_EQ(side, 32 * scale);
  }
  gint width = 0, height = 0;
  GVariant* bytes = nullptr;
  g_variant_get_child(pixmaps.get(), 0, "(ii@ay)", &width, &height, &bytes);
  // The "@ay" format hands out a new reference. This owner releases it, and must live as long as
  // argb, which points into its data.
  const Variant data(bytes);
  ASSERT_EQ(width, gdk_pixbuf_get_width(icon));
  ASSERT_EQ(height, gdk_pixbuf_get_height(icon));
  gsize size = 0;
  const auto* argb = static_cast<const guint8*>(g_variant_get_fixed_array(bytes, &size, 1));
  ASSERT_EQ(size, static_cast<gsize>(width * height * 4));
  // The loop steps four bytes a pixel and reads alpha at rgba[3], which holds only for a pixbuf
  // with an alpha channel.
  ASSERT_EQ(gdk_pixbuf_get_n_channels(icon), 4);
  int differing = 0;
  for (int y = 0; y < height; ++y) {
    // Rows of a pixbuf may be padded, so they are found by rowstride; the item's pixels are
    // packed, width * 4 bytes a row.
    const guint8* row =
        gdk_pixbuf_get_pixels(icon) + std::ptrdiff_t{y} * gdk_pixbuf_get_rowstride(icon);
    for (int x = 0; x < width; ++x) {
      const guint8* rgba = row + std::ptrdiff_t{x} * 4;
      const guint8* pixel = argb + (std::ptrdiff_t{y} * width + x) * 4;
      // The pixbuf stores R, G, B, A and the item sends A, R, G, B: 10, 20, 30, 255 must arrive as
      // 255, 10, 20, 30.
      const bool same =
          pixel[0] == rgba[3] && pixel[1] == rgba[0] && pixel[2] == rgba[1] && pixel[3] == rgba[2];
      differing += same ? 0 : 1;
    }
  }
  EXPECT_EQ(differing, 0) << "pixels differ from the application icon";
}

struct Calls {
  const char* name;
  std::vector<const char*> methods;
  // Whether to pause past the double-click time (GTK's default 400 ms; the
  // test display sets none) between the calls.
  bool slow;
  bool restores;
};

// The host's calls for what the user did on its icon: only the same
// activation twice within the double-click time restores the window.
TEST_F(StatusNotifierItemTest, TheSameActivationTwiceQuicklyRestoresTheWindowAndOneDoesNothing) {
  const auto place = windows_.Frame(program_.window);
  const Calls table[] = {
      {"one Activate", {"Activate"}, false, false},
      {"two quick Activates", {"Activate", "Activate"}, false, true},
      {"two quick SecondaryActivates", {"SecondaryActivate", "SecondaryActivate"}, false, true},
      {"two slow Activates", {"Activate", "Activate"}, true, false},
      {"two quick ContextMenus", {"ContextMenu", "ContextMenu"}, false, true},
      {"Activate then ContextMenu", {"Activate", "ContextMenu"}, false, false},
  };
  for (const auto& [name, methods, slow, restores] : table) {
    SCOPED_TRACE(name);
    MinimizeToTheTray(program_.window);
    // Keeps this row's first call from pairing with the last call of the row before.
    PausePastMultiClick();
    for (std::size_t call = 0; call < methods.size(); ++call) {
      if (call > 0 && slow) {
        PausePastMultiClick();
      }
      host_.Call(item_, methods[call], g_variant_new("(ii)", 600, 1000));
    }
    if (restores) {
      ASSERT_TRUE(WaitUntil([&] { return IsRestored(program_.window); }, 5s));
      EXPECT_EQ(windows_.Frame(program_.window).x, place.x);
      EXPECT_EQ(windows_.Frame(program_.window).y, place.y);
    } else {
      // Gives a wrong restore time to show, and lets the last call lapse so that it cannot pair
      // with the double click below, which brings the window back for the next row.
      PausePastMultiClick();
      ASSERT_TRUE(IsWithdrawn(program_.window)) << "the window came back";
      host_.DoubleClick(item_);
      ASSERT_TRUE(WaitUntil([&] { return IsRestored(program_.window); }, 5s));
    }
    ASSERT_TRUE(windows_.WaitUntilSettled(program_.window));
  }
}

TEST_F(StatusNotifierItemTest, ADoubleActivationRaisesAWindowBehindAnother) {
  OpenForeignWindow();
  host_.DoubleClick(item_);
  EXPECT_TRUE(WaitUntil([&] { return IsRestored(program_.window); }, 5s));
}

struct Inert {
  const char* method;
  // Makes the arguments afresh for each call: the table is run twice, and a new GVariant is
  // floating, so the first to take it consumes it.
  GVariant* (*arguments)();
};

TEST_F(StatusNotifierItemTest, ASingleContextMenuAndScrollingDoNothing) {
  const Inert calls[] = {
      {"ContextMenu", [] { return g_variant_new("(ii)", 600, 1000); }},
      {"Scroll", [] { return g_variant_new("(is)", 120, "vertical"); }},
      {"Scroll", [] { return g_variant_new("(is)", -120, "horizontal"); }},
  };
  const int pid = program_.process->Pid();
  for (bool minimized : {false, true}) {
    if (minimized) {
      MinimizeToTheTray(program_.window);
    }
    const auto before = MappedWindows(pid);
    for (const auto& [method, arguments] : calls) {
      SCOPED_TRACE(std::string(method) + (minimized ? " when minimized" : " when shown"));
      // Counted before the call, so that one more entry proves this call was handled. Without
      // that, the checks below could pass merely because the call had not arrived yet.
      const int decided = TrayDecisions(*program_.process, platform::tray_log::kNotTheGesture);
      host_.Call(item_, method, arguments());
      ASSERT_TRUE(
          WaitForTrayDecision(*program_.process, platform::tray_log::kNotTheGesture, decided + 1))
          << "the item did not take the call as nothing to do";
      ASSERT_TRUE(windows_.WaitForOwnerRoundTrip(program_.window));
      EXPECT_EQ(MappedWindows(pid), before) << "a window or menu opened, or the window changed";
      EXPECT_EQ(IsWithdrawn(program_.window), minimized);
    }
  }
}

TEST_F(StatusNotifierItemTest, TheItemLeavesWithTheProgram) {
  windows_.Close(program_.window);
  EXPECT_EQ(program_.process->WaitForExit(10s), 0) << program_.process->StandardError();
  EXPECT_TRUE(WaitUntil(
      [&] {
        for (const auto& entry : host_.RegisteredItems()) {
          // Matches only at the start, since an entry may carry an object path after the name:
          // ":1.42/StatusNotifierItem" counts as listed for ":1.42".
          if (entry.rfind(item_.name, 0) == 0) {
            return false;
          }
        }
        return true;
      },
      5s))
      << "the watcher still lists " << item_.name;
}

}  // namespace
}  // namespace testing_support
