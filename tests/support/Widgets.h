#pragma once

#include <gtkmm/container.h>
#include <gtkmm/widget.h>

namespace testing_support {

// The first widget of that kind at or below the widget, depth first.
template <typename Kind>
Kind* FindWidget(Gtk::Widget& root) {
  if (auto* found = dynamic_cast<Kind*>(&root)) {
    return found;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) {
      if (Kind* found = FindWidget<Kind>(*child)) {
        return found;
      }
    }
  }
  return nullptr;
}

}  // namespace testing_support
