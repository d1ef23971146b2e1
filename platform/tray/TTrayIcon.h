#pragma once

#include "platform/tray/TrayIconBackend.h"
#include "platform/tray/TrayIconDescription.h"

#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include <chrono>
#include <memory>
#include <string>

namespace platform {

// The form's icon in the desktop's notification area, on whichever tray
// protocol the desktop speaks: XEmbed when a tray manager runs, else a
// StatusNotifierItem when a D-Bus tray host runs. It shows the application
// icon from construction until destruction. With "hide" set, minimizing the
// form withdraws it, leaving only the icon, while a tray shows the icon.
// While none does, minimizing is an ordinary minimize, and a withdrawn form
// comes back on the screen when its tray goes away, so that the user can
// always reach it; a form left minimized goes to the tray once one shows the
// icon again. The restore gesture, a double-click, brings the form back to
// its place, on the taskbar and active.
class TTrayIcon {
 public:
  // How long start-up waits for a tray host when there is none yet. A
  // program started with the session (an autostart entry) is started beside
  // the panel, not after it; panels come up within a second or two of the
  // session, a few seconds on a slow or busy machine. Five seconds covers
  // that and is still short for a user who started the program on a desktop
  // with no tray at all.
  static constexpr std::chrono::milliseconds kHostWait{5000};

  // Reads the settings of the described object. Throws Exception when the
  // icon is visible and no tray host of either kind turns up in kHostWait.
  TTrayIcon(Gtk::Window& form, GObject* description, const std::string& name);
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;
  ~TTrayIcon();

  // The GObject type a window description declares the icon as.
  static GType DescriptionType() { return TrayIconDescription::Type(); }

  // Brings the form back as the restore gesture does: out of the tray or
  // deiconified, at its place, on top and active. time is the X server time
  // of the user's action that asked for it, or GDK_CURRENT_TIME for now.
  void RestoreForm(guint32 time);

 private:
  std::unique_ptr<TrayIconBackend> CreateBackend(const std::string& name);
  std::unique_ptr<TrayIconBackend> BackendForHost(const TrayIconBackend::Look& look);
  TrayIconBackend::Look LookOf() const;
  void OnActivation(guint32 time);
  void OnHostChange();
  bool OnWindowState(GdkEventWindowState* event);
  void TuckAway();
  void BringBack();

  Gtk::Window& form_;
  TrayIconDescription settings_;
  std::unique_ptr<TrayIconBackend> backend_;
  sigc::connection windowState_;
  // Withdrawn by us into the tray.
  bool tuckedAway_ = false;
};

}  // namespace platform
