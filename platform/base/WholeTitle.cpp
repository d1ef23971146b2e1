#include "platform/base/WholeTitle.h"

#include <pangomm/layout.h>

#include <algorithm>

namespace platform {

void WholeTitle::Fit(Gtk::Window& window) {
  // The manager's title font is its own; most draw it bold, at the
  // desktop's text size or smaller, which the toolkit's font gives.
  Pango::FontDescription font = window.get_style_context()->get_font();
  font.set_weight(Pango::WEIGHT_BOLD);
  const Glib::RefPtr<Pango::Layout> layout = window.create_pango_layout(window.get_title());
  layout->set_font_description(font);
  int titleWidth = 0, titleHeight = 0;
  layout->get_pixel_size(titleWidth, titleHeight);
  int width = 0, height = 0;
  window.get_size_request(width, height);
  window.set_size_request(std::max(width, titleWidth + kFrameButtonsWidth), height);
}

}  // namespace platform
