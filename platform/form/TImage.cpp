#include "platform/form/TImage.h"

#include "platform/base/Exception.h"
#include "platform/form/TJPEGImage.h"
#include "platform/glib/CallbackGuard.h"
#include "platform/glib/GLibPtr.h"

#include <atk/atk.h>
#include <gdk/gdk.h>

#include <algorithm>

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
  property_scale_factor().signal_changed().connect(sigc::mem_fun(*this, &TImage::ShowForScale));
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
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> pictures;
  for (int scale = 1; scale <= Resources::kLargestScale; ++scale) {
    const std::string scaled = Resources::AtScale(name, scale);
    auto picture = TJPEGImage::FromResource(stored, scaled).Pixbuf();
    if (scale > 1 && (picture->get_width() != scale * pictures.front()->get_width() ||
                      picture->get_height() != scale * pictures.front()->get_height())) {
      throw Exception("The picture " + stored.PathOf(scaled) + " is not " + std::to_string(scale) +
                      " times the size of " + stored.PathOf(name));
    }
    pictures.push_back(std::move(picture));
  }
  pictures_ = std::move(pictures);
  ShowForScale();
}

void TImage::ShowForScale() {
  if (pictures_.empty()) {
    return;
  }
  // A surface of a device scale is drawn pixel for pixel in its size
  // divided by the scale; a screen of a larger scale than any drawn gets
  // the largest, scaled up by the toolkit.
  const int scale = std::clamp(get_scale_factor(), 1, static_cast<int>(pictures_.size()));
  const CPtr<cairo_surface_t, cairo_surface_destroy> surface(
      gdk_cairo_surface_create_from_pixbuf(pictures_[scale - 1]->gobj(), scale, nullptr));
  gtk_image_set_from_surface(picture_->gobj(), surface.get());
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
