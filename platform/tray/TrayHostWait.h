#pragma once

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <glibmm/main.h>

#include <chrono>

namespace platform {

// Waits for a tray host of either kind to turn up: an XEmbed tray manager
// taking the tray selection, or a D-Bus tray host registering with its
// watcher. The main loop runs meanwhile, so that the X server's and the bus's
// news reach the program as they come.
class TrayHostWait {
 public:
  // Whether a host is there before the time is up. bus is the session bus,
  // or none when the session has none.
  static bool Until(std::chrono::milliseconds timeout, GDBusConnection* bus);

 private:
  explicit TrayHostWait(GDBusConnection* bus);
  TrayHostWait(const TrayHostWait&) = delete;
  TrayHostWait& operator=(const TrayHostWait&) = delete;
  ~TrayHostWait();

  bool Run(std::chrono::milliseconds timeout);
  void Check();
  static GdkFilterReturn OnRootEvent(GdkXEvent* xevent, GdkEvent* event, gpointer self);
  static void OnWatcherAppeared(GDBusConnection* connection, const gchar* name, const gchar* owner,
                                gpointer self);
  static void OnWatcherSignal(GDBusConnection* connection, const gchar* sender, const gchar* path,
                              const gchar* interface, const gchar* signal, GVariant* parameters,
                              gpointer self);

  GDBusConnection* bus_;
  Glib::RefPtr<Glib::MainLoop> loop_;
  GdkWindow* root_ = nullptr;
  GdkEventMask rootEvents_ = GdkEventMask(0);
  guint watch_ = 0;
  guint signals_ = 0;
  bool found_ = false;
};

}  // namespace platform
