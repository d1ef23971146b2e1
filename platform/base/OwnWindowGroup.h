#pragma once

#include <gtkmm/window.h>
#include <gtkmm/windowgroup.h>

namespace platform {

// Puts a window into a window group of its own for as long as this lives.
// A modal box grabs the input of its window group only: in a group of its
// own it leaves the program's window to be closed while it is up.
class OwnWindowGroup {
 public:
  explicit OwnWindowGroup(Gtk::Window& window) : group_(Gtk::WindowGroup::create()) {
    group_->add_window(window);
  }

 private:
  Glib::RefPtr<Gtk::WindowGroup> group_;
};

}  // namespace platform
