#pragma once

#include "platform/glib/GLibPtr.h"
#include "platform/tray/TrayIconBackend.h"

#include <gtk/gtk.h>

namespace platform {

// The icon in an XEmbed system tray (a manager owning _NET_SYSTEM_TRAY_S<n>),
// as GTK's status icon. The program sees the raw mouse events here.
class XEmbedTrayIcon : public TrayIconBackend {
 public:
  XEmbedTrayIcon(const Look& look, Handlers handlers);
  ~XEmbedTrayIcon() override;

  // Docked in a tray: GTK's status icon is embedded.
  bool Shown() const override;

  // Whether a tray manager serves the default screen right now.
  static bool HostPresent();

 private:
  static gboolean OnButtonPress(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);
  static void OnEmbeddedChange(GObject* icon, GParamSpec* property, gpointer self);

  Handlers handlers_;
  GObjectPtr<GtkStatusIcon> icon_;
};

}  // namespace platform
