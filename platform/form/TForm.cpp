#include "platform/form/TForm.h"

#include "platform/form/FittedClientArea.h"

namespace platform {

namespace {

// gtkmm makes the objects of a description as classes of its own derived
// from the toolkit's (gtkmm__GtkButton); a message names the toolkit's.
const char* ToolkitClassName(GType type) {
  while (g_str_has_prefix(g_type_name(type), "gtkmm__")) {
    type = g_type_parent(type);
  }
  return g_type_name(type);
}

}  // namespace

TForm::TForm(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder,
             std::string className)
    : Gtk::Window(object), builder_(builder), className_(std::move(className)) {
  ExpectFittedClientArea();
  signal_window_state_event().connect(sigc::mem_fun(*this, &TForm::KeepFittedSize), false);
}

bool TForm::KeepFittedSize(GdkEventWindowState* event) {
  // A form that is not resizable keeps its fitted size. Some window managers
  // maximize it all the same (weston's maximize button, a _NET_WM_STATE
  // request from a pager), which would leave the contents in a corner of a
  // larger, empty window: the state is given back at once.
  const bool maximized = (event->changed_mask & GDK_WINDOW_STATE_MAXIMIZED) != 0 &&
                         (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  if (maximized && !get_resizable()) {
    unmaximize();
  }
  return false;  // The toolkit's own handling goes on.
}

void TForm::ExpectFittedClientArea() const {
  const GtkWidget* content = gtk_bin_get_child(GTK_BIN(gobj()));
  const GType expected = FittedClientArea::ControlType();
  if (content != nullptr && g_type_is_a(G_OBJECT_TYPE(content), expected)) {
    return;
  }
  const std::string held =
      content == nullptr ? "nothing" : std::string("a ") + ToolkitClassName(G_OBJECT_TYPE(content));
  throw Exception("The window " + className_ + " in its window description holds " + held +
                  ", not a " + g_type_name(expected) + " with its controls");
}

void TForm::PlaceAt(int left, int top) { fit_ = std::make_unique<ScreenFit>(*this, left, top); }

void TForm::ShowOnFocus(Gtk::Widget& control, bool withAllAbove) {
  if (!fit_) {
    throw Exception("The window " + className_ + " has no place to keep it on the screen");
  }
  fit_->ShowOnFocus(control, withAllAbove);
}

void TForm::ExpectClass(const char* name, GType expected) const {
  GObject* object = gtk_builder_get_object(builder_->gobj(), name);
  if (object == nullptr) {
    throw MissingObject(name);
  }
  // get_widget_derived() wraps an object of any class as the control asked
  // for; the window would come up with a control that does not work.
  if (!g_type_is_a(G_OBJECT_TYPE(object), expected)) {
    throw Exception("The object \"" + std::string(name) + "\" in the window description " +
                    className_ + " is a " + ToolkitClassName(G_OBJECT_TYPE(object)) + ", not a " +
                    g_type_name(expected));
  }
}

Exception TForm::MissingObject(const char* name) const {
  return Exception("No \"" + std::string(name) +
                   "\" object of the expected type in the window description " + className_);
}

}  // namespace platform
