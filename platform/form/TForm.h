#pragma once

#include "platform/base/Exception.h"
#include "platform/form/ScreenFit.h"

#include <gtkmm/builder.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>

namespace platform {

// A window built from a window description stored with the program. Derived
// forms look their controls up by the names the description gives them. The
// window holds a FittedClientArea, so that it keeps the size its controls'
// places and sizes give it.
class TForm : public Gtk::Window {
 public:
  TForm(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder, std::string className);
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;
  ~TForm() override = default;

  // Runs once after the form and all its controls exist, before it is shown.
  virtual void FormCreate() {}
  // Asked when the user closes the main form: whether the program may end
  // now. A form that asks the user first says no, and ends the program
  // itself (TApplication::Terminate) if the user wants it to.
  virtual bool FormCloseQuery() { return true; }

  const std::string& ClassName() const { return className_; }

 protected:
  // A control the description declares as its own C++ class.
  template <typename Control, typename... Args>
  Control* DerivedControl(const char* name, Args&&... args) {
    ExpectClass(name, DescribedTypeOf<Control>());
    Control* control = nullptr;
    builder_->get_widget_derived(name, control, std::forward<Args>(args)...);
    if (control == nullptr) {
      throw MissingObject(name);
    }
    return control;
  }

  // A component the description declares that is no widget (a tray icon),
  // made by its C++ class from the described object's settings.
  template <typename Component>
  std::unique_ptr<Component> DescribedComponent(const char* name) {
    // The C call: glibmm cannot wrap an object of a type it has no class for.
    GObject* object = gtk_builder_get_object(builder_->gobj(), name);
    if (object == nullptr) {
      throw MissingObject(name);
    }
    return std::make_unique<Component>(*this, object, name);
  }

  // The class the description must give a control: a class of the
  // control's own where it has one, else the toolkit's it wraps.
  template <typename Control>
  static GType DescribedTypeOf() {
    if constexpr (requires { Control::DescribedType(); }) {
      return Control::DescribedType();
    } else {
      return Control::get_base_type();
    }
  }

  // Keeps the window at this outer position on the screen, or, where it
  // does not fit the screen there, as near as fits (ScreenFit).
  void PlaceAt(int left, int top);
  // Brings the control into view when it takes the focus on a screen too
  // small for the window; withAllAbove: what is above it comes with it.
  void ShowOnFocus(Gtk::Widget& control, bool withAllAbove);

 private:
  bool KeepFittedSize(GdkEventWindowState* event);
  // Throws unless the window's content is a FittedClientArea.
  void ExpectFittedClientArea() const;
  // Throws unless the description has an object of that name and class.
  void ExpectClass(const char* name, GType expected) const;
  Exception MissingObject(const char* name) const;

  Glib::RefPtr<Gtk::Builder> builder_;
  std::string className_;
  std::unique_ptr<ScreenFit> fit_;
};

}  // namespace platform
