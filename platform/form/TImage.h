#pragma once

#include "platform/base/Resources.h"

#include <gtkmm/builder.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <sigc++/signal.h>

#include <string>

namespace platform {

// A picture that reports clicks and nothing else: no pressed, hover or focus
// look, no keyboard focus. A click is a left-button press and release over
// the picture; the second press of a double-click is not a click.
class TImage : public Gtk::EventBox {
 public:
  TImage(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>& builder);
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  // Decodes the stored JPEG picture of that name and shows it.
  void LoadPicture(const Resources& stored, const std::string& name);

  sigc::signal<void()>& signal_click() { return click_; }

 private:
  bool OnPress(GdkEventButton* event);
  bool OnRelease(GdkEventButton* event);
  bool IsInside(const GdkEventButton* event) const;

  Gtk::Image* picture_ = nullptr;
  bool armed_ = false;
  sigc::signal<void()> click_;
};

}  // namespace platform
