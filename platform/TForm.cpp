#include "TForm.h"

namespace platform {

TForm::TForm(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
             std::string className)
    : Gtk::Window(object), builder_(builder), className_(std::move(className)) {}

void TForm::PlaceAt(int left, int top) {
  // With north-west gravity the requested position is that of the frame's
  // outer corner, which is what the window manager is asked to keep.
  set_gravity(Gdk::GRAVITY_NORTH_WEST);
  move(left, top);
}

Exception TForm::MissingObject(const char* name) const {
  return Exception("No \"" + std::string(name) +
                   "\" object of the expected type in the window description " + className_);
}

}  // namespace platform
