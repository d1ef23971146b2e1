#pragma once

#include "platform/tray/TrayIconBackend.h"
#include "platform/tray/TrayIconDescription.h"

#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <memory>
#include <string>

namespace platform {

// The form's icon in the desktop's notification area, on whichever tray
// protocol the desktop speaks: XEmbed when a tray manager runs, else a
// StatusNotifierItem when a D-Bus tray host runs. It shows the application
// icon from construction until destruction. With "hide" set, minimizing the
// form withdraws it, leaving only the icon; the restore gesture brings the
// form back to its place, on the taskbar and active.
class TTrayIcon {
 public:
  // Reads the settings of the described object. Throws Exception when the
  // icon is visible and the desktop has no tray host of either kind.
  TTrayIcon(Gtk::Window& form, GObject* description, const std::string& name);
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;
  ~TTrayIcon();

  // The GObject type a window description declares the icon as.
  static GType DescriptionType() { return TrayIconDescription::Type(); }

 private:
  std::unique_ptr<TrayIconBackend> CreateBackend(const std::string& name);
  TrayIconBackend::Look LookOf() const;
  void OnActivation(guint32 time);
  bool OnWindowState(GdkEventWindowState* event);
  void Restore(guint32 time);

  Gtk::Window& form_;
  TrayIconDescription settings_;
  std::unique_ptr<TrayIconBackend> backend_;
  sigc::connection windowState_;
};

}  // namespace platform
