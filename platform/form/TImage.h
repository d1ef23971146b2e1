#pragma once

#include "platform/base/Resources.h"
#include "platform/form/PictureAccessibility.h"
#include "platform/glib/SignalHandlers.h"

#include <gdkmm/pixbuf.h>
#include <gtkmm/builder.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <sigc++/signal.h>

#include <string>
#include <vector>

namespace platform {

// A picture that reports clicks and nothing else: no pressed, hover or focus
// look, no keyboard focus. A click is a left-button press and release over
// the picture, the second press of a double-click not counted, or a screen
// reader's "click" action.
class TImage : public Gtk::EventBox {
 public:
  TImage(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder);
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  // The class a window description declares a picture as.
  static GType DescribedType() { return PictureAccessibility::ControlType(); }

  // Tells a screen reader the key that does what a click does.
  void DescribeKey(const std::string& key);

  // Decodes the stored JPEG picture of that name, and the ones drawn for
  // screens of larger scales, and shows the one that fits the screen in the
  // picture's size.
  void LoadPicture(const Resources& stored, const std::string& name);

  sigc::signal<void()>& signal_click() { return click_; }

 private:
  bool OnPress(GdkEventButton* event);
  bool OnRelease(GdkEventButton* event);
  bool IsInside(const GdkEventButton* event) const;
  static void OnAccessibleClick(GtkWidget* widget, gpointer self);
  void ShowForScale();

  Gtk::Image* picture_ = nullptr;
  // At scale 1, 2, ...
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> pictures_;
  bool armed_ = false;
  sigc::signal<void()> click_;
  SignalHandlers handlers_;
};

}  // namespace platform
