#pragma once

#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <string>

namespace platform {

// The tray host's side of the D-Bus tray protocol, as an item sees it: the
// org.kde.StatusNotifierWatcher service, with which the item registers
// whenever the service appears (again, after a panel restart).
class StatusNotifierWatcher {
 public:
  // The connection must outlive this object.
  StatusNotifierWatcher(GDBusConnection* connection, std::string itemName);
  StatusNotifierWatcher(const StatusNotifierWatcher&) = delete;
  StatusNotifierWatcher& operator=(const StatusNotifierWatcher&) = delete;
  ~StatusNotifierWatcher();

  // Whether a watcher runs on the bus now and a host has registered with it.
  static bool HostPresent(GDBusConnection* connection);

 private:
  void Register();
  void StopRetrying();
  static void OnAppeared(GDBusConnection* connection, const gchar* name, const gchar* owner,
                         gpointer self);
  static void OnVanished(GDBusConnection* connection, const gchar* name, gpointer self);
  static void OnRegistered(GObject* connection, GAsyncResult* result, gpointer self);
  static gboolean OnRetry(gpointer self);

  GDBusConnection* connection_;
  std::string itemName_;
  GObjectPtr<GCancellable> cancellable_;
  guint watch_ = 0;
  guint retry_ = 0;
  int attempts_ = 0;
};

}  // namespace platform
