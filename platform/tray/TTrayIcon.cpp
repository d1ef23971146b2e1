#include "platform/tray/TTrayIcon.h"

#include "platform/base/Exception.h"
#include "platform/base/UserTexts.h"
#include "platform/desktop/PresentWindow.h"
#include "platform/tray/StatusNotifierItem.h"
#include "platform/tray/StatusNotifierWatcher.h"
#include "platform/tray/TrayHostWait.h"
#include "platform/tray/TrayLog.h"
#include "platform/tray/XEmbedTrayIcon.h"

#include <glibmm/miscutils.h>

namespace platform {

TTrayIcon::TTrayIcon(Gtk::Window& form, GObject* description, const std::string& name)
    : form_(form), settings_(TrayIconDescription::Read(description, name)) {
  if (settings_.popupMenuOn != TrayIconDescription::MouseAction::imNone) {
    throw Exception("The tray icon \"" + name + "\" has no popup menu to show");
  }
  if (settings_.visible) {
    backend_ = CreateBackend(name);
  }
  windowState_ =
      form_.signal_window_state_event().connect(sigc::mem_fun(*this, &TTrayIcon::OnWindowState));
}

TTrayIcon::~TTrayIcon() { windowState_.disconnect(); }

std::unique_ptr<TrayIconBackend> TTrayIcon::CreateBackend(const std::string& name) {
  const auto look = LookOf();
  if (look.icons.empty()) {
    throw Exception("The tray icon \"" + name + "\" has no application icon to show");
  }
  // Asked at once, with no waiting, when a tray is there; the protocol is
  // decided once, here.
  if (auto backend = BackendForHost(look)) {
    return backend;
  }
  auto bus = StatusNotifierItem::SessionBus();
  if (TrayHostWait::Until(kHostWait, bus.get())) {
    if (auto backend = BackendForHost(look)) {
      return backend;
    }
  }
  throw Exception(texts::kNoTrayIcon);
}

std::unique_ptr<TrayIconBackend> TTrayIcon::BackendForHost(const TrayIconBackend::Look& look) {
  const TrayIconBackend::Handlers handlers{[this](guint32 time) { OnActivation(time); },
                                           [this] { OnHostChange(); }};
  if (XEmbedTrayIcon::HostPresent()) {
    tray_log::Log(tray_log::kXEmbedChosen);
    return std::make_unique<XEmbedTrayIcon>(look, handlers);
  }
  auto bus = StatusNotifierItem::SessionBus();
  if (bus && StatusNotifierWatcher::HostPresent(bus.get())) {
    tray_log::Log(tray_log::kDBusChosen);
    return std::make_unique<StatusNotifierItem>(std::move(bus), look, handlers);
  }
  return nullptr;
}

TrayIconBackend::Look TTrayIcon::LookOf() const {
  std::vector<Glib::RefPtr<Gdk::Pixbuf>> icons;
  for (const auto& icon : Gtk::Window::get_default_icon_list()) {
    icons.push_back(Glib::RefPtr<Gdk::Pixbuf>::cast_const(icon));
  }
  return {Glib::get_prgname(), form_.get_title(), settings_.hint, icons};
}

void TTrayIcon::OnActivation(guint32 time) {
  if (settings_.restoreOn == TrayIconDescription::MouseAction::imDoubleClick) {
    RestoreForm(time);
  }
}

void TTrayIcon::OnHostChange() {
  // A backend may report its first state while it is being made.
  if (!backend_) {
    return;
  }
  if (!backend_->Shown()) {
    // With no tray to show the icon, a withdrawn form could not be reached.
    if (tuckedAway_) {
      BringBack();
    }
    tray_log::Log(tray_log::kNoTrayShows);
    return;
  }
  // Minimized while no tray showed the icon (or before the tray had docked
  // it), the form was left on the taskbar; now it goes where minimizing
  // takes it.
  auto window = form_.get_window();
  const bool iconified =
      window && (window->get_state() & Gdk::WINDOW_STATE_ICONIFIED) == Gdk::WINDOW_STATE_ICONIFIED;
  if (settings_.hide && !tuckedAway_ && form_.get_visible() && iconified) {
    TuckAway();
  }
  tray_log::Log(tray_log::kTrayShows);
}

bool TTrayIcon::OnWindowState(GdkEventWindowState* event) {
  const bool iconified = (event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) != 0 &&
                         (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
  if (iconified && settings_.hide && backend_ && backend_->Shown()) {
    TuckAway();
  } else if (iconified) {
    tray_log::Log(tray_log::kLeftOnTheTaskbar);
  }
  return false;
}

void TTrayIcon::TuckAway() {
  // Withdrawn, the window leaves the window manager's client list and with
  // it the taskbar.
  tuckedAway_ = true;
  form_.hide();
  tray_log::Log(tray_log::kIntoTheTray);
}

void TTrayIcon::BringBack() {
  tuckedAway_ = false;
  // GTK 3 keeps an iconified window's state through hide(): shown again
  // without deiconify() first, it is mapped iconified.
  form_.deiconify();
  form_.show();
  tray_log::Log(tray_log::kBackFromTheTray);
}

void TTrayIcon::RestoreForm(guint32 time) {
  BringBack();
  PresentWindow(form_, time);
}

}  // namespace platform
