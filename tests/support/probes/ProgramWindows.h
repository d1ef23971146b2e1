#pragma once

#include <gtkmm/window.h>

#include <vector>

namespace testing_support {

// The program's windows of one class (popups, boxes), as the toolkit has
// them, shown or not.
template <typename Kind>
std::vector<Kind*> WindowsOfKind() {
  std::vector<Kind*> found;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (auto* kind = dynamic_cast<Kind*>(window); kind != nullptr) {
      found.push_back(kind);
    }
  }
  return found;
}

// The one of them that is up, if one is.
template <typename Kind>
Kind* ShownWindowOfKind() {
  for (Kind* window : WindowsOfKind<Kind>()) {
    if (window->get_mapped()) {
      return window;
    }
  }
  return nullptr;
}

}  // namespace testing_support
