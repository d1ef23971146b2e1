#include "platform/tray/TrayHostWait.h"

#include "platform/glib/CallbackGuard.h"
#include "platform/tray/StatusNotifierWatcher.h"
#include "platform/tray/XEmbedTrayIcon.h"

#include <gdk/gdkx.h>

namespace platform {

bool TrayHostWait::Until(std::chrono::milliseconds timeout, GDBusConnection* bus) {
  TrayHostWait wait(bus);
  return wait.Run(timeout);
}

TrayHostWait::TrayHostWait(GDBusConnection* bus) : bus_(bus), loop_(Glib::MainLoop::create()) {
  GdkDisplay* display = gdk_display_get_default();
  if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
    // A tray manager that takes the selection announces itself with a
    // MANAGER message to the root window, sent to those that select its
    // structure events.
    root_ = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
    rootEvents_ = gdk_window_get_events(root_);
    gdk_window_set_events(root_, GdkEventMask(rootEvents_ | GDK_STRUCTURE_MASK));
    gdk_window_add_filter(root_, OnRootEvent, this);
  }
  if (bus_ != nullptr) {
    // The watcher may come with its host at once (a panel that is both), or
    // before it (a watcher of the session, a panel after it).
    signals_ = g_dbus_connection_signal_subscribe(
        bus_, StatusNotifierWatcher::kName, StatusNotifierWatcher::kInterface,
        "StatusNotifierHostRegistered", StatusNotifierWatcher::kPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, OnWatcherSignal, this, nullptr);
    watch_ = g_bus_watch_name_on_connection(bus_, StatusNotifierWatcher::kName,
                                            G_BUS_NAME_WATCHER_FLAGS_NONE, OnWatcherAppeared,
                                            nullptr, this, nullptr);
  }
}

TrayHostWait::~TrayHostWait() {
  if (root_ != nullptr) {
    gdk_window_remove_filter(root_, OnRootEvent, this);
    gdk_window_set_events(root_, rootEvents_);
  }
  if (bus_ != nullptr) {
    g_bus_unwatch_name(watch_);
    g_dbus_connection_signal_unsubscribe(bus_, signals_);
  }
}

bool TrayHostWait::Run(std::chrono::milliseconds timeout) {
  // A host that came between the caller's look and the watches above
  // announced itself to no one.
  Check();
  if (found_) {
    return true;
  }
  auto deadline = Glib::signal_timeout().connect(
      [this] {
        loop_->quit();
        return false;
      },
      static_cast<unsigned int>(timeout.count()));
  loop_->run();
  // Still connected when a host ended the wait.
  deadline.disconnect();
  return found_;
}

void TrayHostWait::Check() {
  found_ = XEmbedTrayIcon::HostPresent() ||
           (bus_ != nullptr && StatusNotifierWatcher::HostPresent(bus_));
  if (found_) {
    loop_->quit();
  }
}

GdkFilterReturn TrayHostWait::OnRootEvent(GdkXEvent* xevent, GdkEvent*, gpointer self) {
  Guarded([&] {
    const auto* event = static_cast<const XEvent*>(xevent);
    auto* wait = static_cast<TrayHostWait*>(self);
    if (event->type == ClientMessage &&
        event->xclient.message_type ==
            gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(wait->root_), "MANAGER")) {
      wait->Check();
    }
  });
  // The message is for every client that watches the root window.
  return GDK_FILTER_CONTINUE;
}

void TrayHostWait::OnWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  Guarded([&] { static_cast<TrayHostWait*>(self)->Check(); });
}

void TrayHostWait::OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant*, gpointer self) {
  Guarded([&] { static_cast<TrayHostWait*>(self)->Check(); });
}

}  // namespace platform
