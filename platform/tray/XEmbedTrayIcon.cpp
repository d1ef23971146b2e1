#include "platform/tray/XEmbedTrayIcon.h"

#include "platform/glib/CallbackGuard.h"
#include "platform/tray/TrayLog.h"

#include <gdk/gdkx.h>

#include <algorithm>

// GtkStatusIcon is deprecated in GTK 3 because it has no Wayland
// implementation, but it is GTK's own XEmbed tray client: it docks, re-docks
// when a new tray manager takes the selection, and passes the raw button
// events on. The program runs on X11 only.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace platform {

namespace {

Glib::RefPtr<Gdk::Pixbuf> Largest(const std::vector<Glib::RefPtr<Gdk::Pixbuf>>& icons) {
  // The tray scales the picture down to its own size.
  return *std::max_element(icons.begin(), icons.end(), [](const auto& a, const auto& b) {
    return a->get_width() < b->get_width();
  });
}

}  // namespace

XEmbedTrayIcon::XEmbedTrayIcon(const Look& look, Handlers handlers)
    : handlers_(std::move(handlers)),
      icon_(AdoptGObject(gtk_status_icon_new_from_pixbuf(Largest(look.icons)->gobj()))) {
  // No gtk_status_icon_set_name(): the icon window's WM_CLASS is already the
  // program's, and renaming a shown icon re-creates its window, which GDK
  // reports as a critical "gdk_window_thaw_toplevel_updates" assertion.
  gtk_status_icon_set_title(icon_.get(), look.title.c_str());
  if (!look.tooltip.empty()) {
    gtk_status_icon_set_tooltip_text(icon_.get(), look.tooltip.c_str());
  }
  g_signal_connect(icon_.get(), "button-press-event", G_CALLBACK(OnButtonPress), this);
  // The status icon is unembedded when its tray goes away (the tray's
  // window is destroyed and the X server hands the icon's window back to the
  // root) and embedded again when a new tray takes the selection.
  g_signal_connect(icon_.get(), "notify::embedded", G_CALLBACK(OnEmbeddedChange), this);
  gtk_status_icon_set_visible(icon_.get(), TRUE);
}

XEmbedTrayIcon::~XEmbedTrayIcon() {
  g_signal_handlers_disconnect_by_data(icon_.get(), this);
  gtk_status_icon_set_visible(icon_.get(), FALSE);
}

bool XEmbedTrayIcon::Shown() const { return gtk_status_icon_is_embedded(icon_.get()) != FALSE; }

bool XEmbedTrayIcon::HostPresent() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
    return false;
  }
  GdkScreen* screen = gdk_display_get_default_screen(display);
  const std::string selection =
      "_NET_SYSTEM_TRAY_S" + std::to_string(gdk_x11_screen_get_screen_number(screen));
  const Atom atom = gdk_x11_get_xatom_by_name_for_display(display, selection.c_str());
  return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display), atom) != None;
}

gboolean XEmbedTrayIcon::OnButtonPress(GtkStatusIcon*, GdkEventButton* event, gpointer self) {
  // GTK reports a double-click as a press followed by GDK_2BUTTON_PRESS, with
  // any button. Handling every press also keeps the status icon's own
  // "activate" and "popup-menu" from being emitted.
  const bool known = event->button >= GDK_BUTTON_PRIMARY && event->button <= GDK_BUTTON_SECONDARY;
  if (event->type == GDK_2BUTTON_PRESS && known) {
    Guarded([&] { static_cast<XEmbedTrayIcon*>(self)->handlers_.onActivation(event->time); });
  } else {
    tray_log::Log(tray_log::kNotTheGesture);
  }
  return TRUE;
}

void XEmbedTrayIcon::OnEmbeddedChange(GObject*, GParamSpec*, gpointer self) {
  Guarded([&] { static_cast<XEmbedTrayIcon*>(self)->handlers_.onHostChange(); });
}

}  // namespace platform
