#pragma once

#include <gtkmm/container.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/widget.h>

#include <functional>
#include <string>

namespace testing_support {

// The first widget of that kind at or below the widget, depth first, that
// matches.
template <typename Kind>
Kind* FindWidget(Gtk::Widget& root, const std::function<bool(Kind&)>& matches) {
  if (auto* found = dynamic_cast<Kind*>(&root); found != nullptr && matches(*found)) {
    return found;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Kind* found = FindWidget<Kind>(*child, matches)) {
        return found;
      }
    }
  }
  return nullptr;
}

template <typename Kind>
Kind* FindWidget(Gtk::Widget& root) {
  return FindWidget<Kind>(root, [](Kind&) { return true; });
}

// Runs the main loop until the toolkit has drawn the widget's window once
// more: a widget just shown has its place by then, where a click finds it.
[[nodiscard]] bool WaitUntilDrawn(Gtk::Widget& widget);

// The item with that label (its mnemonic's mark left out) of a menu that
// is on the screen; nullptr for none.
Gtk::MenuItem* ShownMenuItem(const std::string& label);
// The labels of the items of the menus on the screen, for a failure's
// message.
std::string ShownMenuLabels();

}  // namespace testing_support
