// The window's fixed layout, as the toolkit lays it out and as the window
// manager sees it.
#include "FormFixture.h"
#include "ProgramInfo.h"
#include "Wait.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <pango/pango.h>

namespace testing_support {
namespace {

// The rectangle a control should occupy, in pixels from the top left corner of the form. The name
// is matched against the control's buildable name.
struct Placement {
  const char* name;
  int x, y, width, height;
};

class LayoutTest : public FormFixture {
 protected:
  // The form has a GDK window only once it is realized, so call this after ShowForm().
  XWindow ClientWindow() const { return gdk_x11_window_get_xid(Form1->get_window()->gobj()); }

  // Looks a control up by its buildable name among the form's members, which also proves that the
  // member is bound to the object of that name. An unknown name throws, which ends the test as a
  // failure.
  Gtk::Widget& Control(const char* name) const {
    for (Gtk::Widget* widget : std::initializer_list<Gtk::Widget*>{
             Form1->Image1, Form1->Image2, Form1->Image3, Form1->Image4, Form1->Label1,
             Form1->CppWebBrowser1, Form1->CppWebBrowser2}) {
      if (gtk_buildable_get_name(GTK_BUILDABLE(widget->gobj())) == std::string(name)) {
        return *widget;
      }
    }
    throw std::runtime_error(std::string("no control ") + name);
  }
};

TEST_F(LayoutTest, EveryControlSitsWhereTheWindowDescriptionPutsIt) {
  ShowForm();
  // The upper pane covers rows 32 to 512 (32 + 481 = 513) and the lower one starts at 512, so they
  // share one row. The lower pane ends at 512 + 137 = 649, the height of the client area.
  const Placement placements[] = {
      {"Image1", 0, 0, 29, 28},
      {"Image2", 29, 0, 29, 28},
      {"Image3", 58, 0, 29, 28},
      {"Image4", 87, 0, 29, 28},
      {"CppWebBrowser1", 0, 32, 513, 481},
      {"CppWebBrowser2", 0, 512, 513, 137},
  };
  for (const auto& expected : placements) {
    SCOPED_TRACE(expected.name);
    Gtk::Widget& control = Control(expected.name);
    // No control is expected at -1, so a translation that fails and writes nothing cannot pass for
    // the 0, 0 of Image1.
    int x = -1, y = -1;
    control.translate_coordinates(*Form1, 0, 0, x, y);
    EXPECT_EQ(x, expected.x);
    EXPECT_EQ(y, expected.y);
    EXPECT_EQ(control.get_allocated_width(), expected.width);
    EXPECT_EQ(control.get_allocated_height(), expected.height);
  }
}

TEST_F(LayoutTest, TheWindowOpensAtItsPlaceWithItsFixedClientArea) {
  ShowForm();
  const auto client = windows_.ClientArea(ClientWindow());
  EXPECT_EQ(client.width, 513);
  EXPECT_EQ(client.height, 649);
  // The position is checked on the frame and the size on the client area, because a title bar or
  // border sets the two apart.
  const auto frame = windows_.Frame(ClientWindow());
  EXPECT_EQ(frame.x, TForm1::Left);
  EXPECT_EQ(frame.y, TForm1::Top);
  EXPECT_EQ(windows_.Title(ClientWindow()), "Zolvat X change");
}

TEST_F(LayoutTest, AResizeRequestLeavesTheClientAreaAsItIs) {
  ShowForm();
  // One request is larger than 513 x 649 in both directions and one smaller, so both growing and
  // shrinking are tried.
  const std::pair<int, int> requests[] = {{800, 900}, {300, 200}};
  for (const auto& [width, height] : requests) {
    XResizeWindow(windows_.Connection(), ClientWindow(), width, height);
    // Xlib buffers requests. Without this the resize might not have reached the server when the
    // wait below begins, and the old size would pass unchallenged.
    XSync(windows_.Connection(), False);
    ASSERT_TRUE(windows_.WaitUntilSettled(ClientWindow()));
    const auto client = windows_.ClientArea(ClientWindow());
    EXPECT_EQ(client.width, 513) << "after asking for " << width << "x" << height;
    EXPECT_EQ(client.height, 649) << "after asking for " << width << "x" << height;
  }
}

TEST_F(LayoutTest, TheLabelShowsTheDomainInItsOwnFontSizedToItsText) {
  ShowForm();
  platform::TLabel& label = *Form1->Label1;
  EXPECT_EQ(label.Caption(), program::SiteDomain);
  int x = -1, y = -1;
  label.translate_coordinates(*Form1, 0, 0, x, y);
  EXPECT_EQ(x, 224);
  EXPECT_EQ(y, 4);
  int minimum = 0, natural = 0;
  label.get_preferred_width(minimum, natural);
  // Equal widths mean the label is neither stretched nor cut short.
  EXPECT_EQ(label.get_allocated_width(), natural);

  PangoAttrList* attributes = gtk_label_get_attributes(label.gobj());
  ASSERT_NE(attributes, nullptr);
  // Returns a copy of the first attribute of the type, or null if there is none. The list holds
  // copies that are freed here, so the result must be a copy of its own, and the caller destroys
  // it.
  const auto find = [&](PangoAttrType type) -> PangoAttribute* {
    GSList* all = pango_attr_list_get_attributes(attributes);
    PangoAttribute* found = nullptr;
    for (GSList* item = all; item != nullptr; item = item->next) {
      auto* attribute = static_cast<PangoAttribute*>(item->data);
      if (found == nullptr && attribute->klass->type == type) {
        found = pango_attribute_copy(attribute);
      }
    }
    g_slist_free_full(all, reinterpret_cast<GDestroyNotify>(pango_attribute_destroy));
    return found;
  };
  auto* font = reinterpret_cast<PangoAttrFontDesc*>(find(PANGO_ATTR_FONT_DESC));
  ASSERT_NE(font, nullptr);
  // This is the family asked for, not the font Pango finds for it, so the check holds on a machine
  // without that font.
  EXPECT_STREQ(pango_font_description_get_family(font->desc), "Bauhaus 93");
  EXPECT_EQ(pango_font_description_get_weight(font->desc), PANGO_WEIGHT_BOLD);
  EXPECT_TRUE(pango_font_description_get_size_is_absolute(font->desc));
  // An absolute size is in device units rather than points, scaled by PANGO_SCALE: 19 * 1024 =
  // 19456 stands for 19 pixels.
  EXPECT_EQ(pango_font_description_get_size(font->desc), 19 * PANGO_SCALE);
  pango_attribute_destroy(&font->attr);
  auto* colour = reinterpret_cast<PangoAttrColor*>(find(PANGO_ATTR_FOREGROUND));
  ASSERT_NE(colour, nullptr);
  // Pango keeps 16 bits a channel and the upper byte is the 8-bit value: 69 widened to 69 * 257 =
  // 17733 gives 69 again after the shift.
  EXPECT_EQ(colour->color.red >> 8, 69);
  EXPECT_EQ(colour->color.green >> 8, 134);
  EXPECT_EQ(colour->color.blue >> 8, 226);
  pango_attribute_destroy(&colour->attr);
}

TEST_F(LayoutTest, TheWindowCarriesTheApplicationIcon) {
  ShowForm();
  // Width, height, then the pixels of the first icon.
  const auto icon = windows_.Property(ClientWindow(), "_NET_WM_ICON", XA_CARDINAL);
  // A missing property must end the test here, before the first two elements are read.
  ASSERT_GE(icon.size(), 2u);
  EXPECT_EQ(icon[0], 32u);
  EXPECT_EQ(icon[1], 32u);
  // Drawn for each screen scale: 32 x 32, 64 x 64, 96 x 96.
  const auto defaults = Gtk::Window::get_default_icon_list();
  std::vector<int> sides;
  for (const auto& drawn : defaults) {
    EXPECT_TRUE(drawn->get_has_alpha());
    EXPECT_EQ(drawn->get_height(), drawn->get_width());
    sides.push_back(drawn->get_width());
  }
  // The order counts too: the list must run from the smallest to the largest.
  EXPECT_EQ(sides, (std::vector<int>{32, 64, 96}));
}

TEST_F(LayoutTest, PicturesAreNamedForAssistiveTechnologyAndTakeNoFocus) {
  ShowForm();
  const std::pair<platform::TImage*, const char*> pictures[] = {{Form1->Image1, "Back"},
                                                                {Form1->Image2, "Forward"},
                                                                {Form1->Image3, "Home"},
                                                                {Form1->Image4, "Refresh"}};
  for (const auto& [picture, name] : pictures) {
    // The name is read from the accessible object, where a screen reader would get it.
    EXPECT_STREQ(atk_object_get_name(picture->get_accessible()->gobj()), name);
    EXPECT_FALSE(picture->get_can_focus()) << name;
    EXPECT_FALSE(picture->get_has_window()) << name << " paints nothing of its own";
  }
}

}  // namespace
}  // namespace testing_support
