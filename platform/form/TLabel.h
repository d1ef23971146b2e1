#pragma once

#include <gtkmm/builder.h>
#include <gtkmm/label.h>

#include <string>

namespace platform {

// A text label sized to its caption, with the font and colour its window
// description gives it. It takes no clicks.
class TLabel : public Gtk::Label {
 public:
  TLabel(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>&) : Gtk::Label(object) {}
  TLabel(const TLabel&) = delete;
  TLabel& operator=(const TLabel&) = delete;

  std::string Caption() const { return get_text(); }
};

}  // namespace platform
