#include "TitleBar.h"

#include <pangomm/layout.h>

namespace testing_support {

namespace {

// Each of the icon and the three buttons with the padding around it, and
// the padding at the bar's two ends, as Clearlooks draws them.
constexpr int kButtonWidth = 18;
constexpr int kButtons = 4;
constexpr int kEnds = 2 * 4;

}  // namespace

int OpenboxTitleWidth(Gtk::Window& window) {
  const Glib::RefPtr<Pango::Layout> layout = window.create_pango_layout(window.get_title());
  layout->set_font_description(Pango::FontDescription("sans bold 8"));
  int width = 0, height = 0;
  layout->get_pixel_size(width, height);
  return width + kButtons * kButtonWidth + kEnds;
}

}  // namespace testing_support
