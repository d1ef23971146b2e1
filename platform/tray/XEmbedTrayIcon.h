#pragma once

#include "platform/glib/GLibPtr.h"
#include "platform/tray/TrayIconBackend.h"

#include <gtk/gtk.h>

namespace platform {

// The icon in an XEmbed system tray (a manager owning _NET_SYSTEM_TRAY_S<n>),
// as GTK's status icon. The program sees the raw mouse events here.
class XEmbedTrayIcon : public TrayIconBackend {
 public:
  XEmbedTrayIcon(const Look& look, ActivationHandler onActivation);
  ~XEmbedTrayIcon() override;

  // Whether a tray manager serves the default screen right now.
  static bool HostPresent();

 private:
  static gboolean OnButtonPress(GtkStatusIcon* icon, GdkEventButton* event, gpointer self);

  ActivationHandler onActivation_;
  GObjectPtr<GtkStatusIcon> icon_;
};

}  // namespace platform
