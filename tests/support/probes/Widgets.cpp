/*
 * Finds menu items on the screen by walking the widget trees of the mapped toplevel windows; a
 * popped-up menu is in a toplevel of its own, so the walk meets it there. The lookup by label and
 * the list of labels share that walk, and what their callback returns decides whether it goes on.
 */
#include "Widgets.h"

#include <gtkmm/window.h>

#include <algorithm>
#include <functional>

namespace testing_support {

namespace {

std::string LabelOf(Gtk::MenuItem& item) {
  std::string text = item.get_label();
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
  // An item is offered before its children, and any_of ends at the first true, which passes up
  // through the recursion.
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
    // A miss sets it back to null, so it points at an item only when the walk stopped there. The
    // item still belongs to its menu.
    shown = LabelOf(item) == label ? &item : nullptr;
    return shown != nullptr;
  });
  return shown;
}

std::string ShownMenuLabels() {
  std::string labels;
  EachShownMenuItem([&](Gtk::MenuItem& item) {
    labels += "'" + LabelOf(item) + "' ";
    return false;
  });
  return labels;
}

}  // namespace testing_support
