/*
 * Searches the mapped toplevel windows for menu items, and waits for a widget's next painted
 * frame. Both menu queries share one depth-first walk, which ends as soon as their callback
 * returns true.
 */
#include "Widgets.h"

#include "Wait.h"

#include <gtkmm/window.h>

#include <algorithm>
#include <functional>

namespace testing_support {

namespace {

std::string LabelOf(Gtk::MenuItem& item) {
  std::string text = item.get_label();
  // Every underscore goes: "_Open" reads as "Open", and a label asked for with an underscore in it
  // matches nothing.
  std::erase(text, '_');  // The mnemonic's mark.
  return text;
}

// Calls `found` for each menu item at or below the widget until it says stop.
bool EachMenuItem(Gtk::Widget& widget, const std::function<bool(Gtk::MenuItem&)>& found) {
  if (auto* item = dynamic_cast<Gtk::MenuItem*>(&widget); item != nullptr && found(*item)) {
    return true;
  }
  auto* container = dynamic_cast<Gtk::Container*>(&widget);
  if (container == nullptr) {
    return false;
  }
  const auto children = container->get_children();
  return std::any_of(children.begin(), children.end(),
                     [&](Gtk::Widget* child) { return EachMenuItem(*child, found); });
}

void EachShownMenuItem(const std::function<bool(Gtk::MenuItem&)>& found) {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window->get_mapped() && EachMenuItem(*window, found)) {
      return;
    }
  }
}

}  // namespace

Gtk::MenuItem* ShownMenuItem(const std::string& label) {
  Gtk::MenuItem* shown = nullptr;
  EachShownMenuItem([&](Gtk::MenuItem& item) {
    // Reset for each item, so it stays null unless the walk stopped at a match.
    shown = LabelOf(item) == label ? &item : nullptr;
    return shown != nullptr;
  });
  return shown;
}

std::string ShownMenuLabels() {
  std::string labels;
  EachShownMenuItem([&](Gtk::MenuItem& item) {
    labels += "'" + LabelOf(item) + "' ";
    // Never stops the walk, so that every label is gathered.
    return false;
  });
  return labels;
}

bool WaitUntilDrawn(Gtk::Widget& widget) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget.gobj());
  if (clock == nullptr) {
    return false;  // Not on the screen.
  }
  // The frame lays out what was shown or moved before it paints.
  bool painted = false;
  const gulong handler = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted);
  // Asks for a frame even if nothing changed; the handler is already connected and cannot miss it.
  widget.queue_draw();
  const bool drawn = WaitUntil([&] { return painted; }, 5s);
  // The handler writes to a local variable, so it must go before the return, after a timeout too.
  g_signal_handler_disconnect(clock, handler);
  return drawn;
}

}  // namespace testing_support
