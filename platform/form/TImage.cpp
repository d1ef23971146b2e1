#include "platform/form/TImage.h"

#include "platform/form/Exception.h"
#include "platform/form/TJPEGImage.h"
#include "platform/glib/CallbackGuard.h"

#include <atk/atk.h>

namespace platform {

TImage::TImage(BaseObjectType* object, const Glib::RefPtr<Gtk::Builder>&)
    : Gtk::EventBox(object), picture_(dynamic_cast<Gtk::Image*>(get_child())), handlers_(object) {
  if (picture_ == nullptr) {
    throw Exception("The picture control \"" +
                    std::string(gtk_buildable_get_name(GTK_BUILDABLE(object))) +
                    "\" has no image inside it");
  }
  set_can_focus(false);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  signal_button_press_event().connect(sigc::mem_fun(*this, &TImage::OnPress), false);
  signal_button_release_event().connect(sigc::mem_fun(*this, &TImage::OnRelease), false);
  handlers_.Connect(PictureAccessibility::kClickSignal, G_CALLBACK(&TImage::OnAccessibleClick),
                    this);
}

void TImage::DescribeKey(const std::string& key) {
  atk_object_set_description(get_accessible()->gobj(), key.c_str());
}

void TImage::OnAccessibleClick(GtkWidget*, gpointer self) {
  Guarded([&] { static_cast<TImage*>(self)->click_.emit(); });
}

void TImage::LoadPicture(const Resources& stored, const std::string& name) {
  picture_->set(TJPEGImage::FromResource(stored, name).Pixbuf());
}

bool TImage::OnPress(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY) {
    return false;
  }
  // GDK reports the second press of a double-click as a press followed at
  // once by GDK_2BUTTON_PRESS; the latter withdraws the press. The third
  // press of a triple click is an ordinary press again.
  if (event->type == GDK_BUTTON_PRESS) {
    armed_ = true;
  } else if (event->type == GDK_2BUTTON_PRESS) {
    armed_ = false;
  }
  return true;
}

bool TImage::OnRelease(GdkEventButton* event) {
  if (event->button != GDK_BUTTON_PRIMARY || !armed_) {
    return false;
  }
  armed_ = false;
  if (IsInside(event)) {
    click_.emit();
  }
  return true;
}

bool TImage::IsInside(const GdkEventButton* event) const {
  // The pointer grab of the press sends the release here wherever it
  // happens; only a release over the picture completes the click.
  const auto allocation = get_allocation();
  return event->x >= 0 && event->y >= 0 && event->x < allocation.get_width() &&
         event->y < allocation.get_height();
}

}  // namespace platform
