#pragma once

#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <functional>
#include <string>

namespace platform {

// The tray host's side of the D-Bus tray protocol, as an item sees it: the
// org.kde.StatusNotifierWatcher service, with which the item registers
// whenever the service appears (again, after a panel restart), and which
// tells whether a host (a panel) shows the items registered with it.
class StatusNotifierWatcher {
 public:
  // The watcher service on the bus.
  static constexpr const char* kName = "org.kde.StatusNotifierWatcher";
  static constexpr const char* kPath = "/StatusNotifierWatcher";
  static constexpr const char* kInterface = "org.kde.StatusNotifierWatcher";

  // The connection must outlive this object. onHostChange runs whenever
  // HostShown() may have changed.
  StatusNotifierWatcher(GDBusConnection* connection, std::string itemName,
                        std::function<void()> onHostChange);
  StatusNotifierWatcher(const StatusNotifierWatcher&) = delete;
  StatusNotifierWatcher& operator=(const StatusNotifierWatcher&) = delete;
  ~StatusNotifierWatcher();

  // Whether a watcher runs on the bus now and a host has registered with it.
  static bool HostPresent(GDBusConnection* connection);

  // Whether the item is registered with a watcher that has a host.
  bool HostShown() const { return registered_ && hostRegistered_; }

 private:
  void Register();
  void StopRetrying();
  void Forget();
  void QueryHost();
  void SetHost(bool registered);
  static void OnAppeared(GDBusConnection* connection, const gchar* name, const gchar* owner,
                         gpointer self);
  static void OnVanished(GDBusConnection* connection, const gchar* name, gpointer self);
  static void OnRegistered(GObject* connection, GAsyncResult* result, gpointer self);
  static void OnHostQueried(GObject* connection, GAsyncResult* result, gpointer self);
  static void OnWatcherSignal(GDBusConnection* connection, const gchar* sender, const gchar* path,
                              const gchar* interface, const gchar* signal, GVariant* parameters,
                              gpointer self);
  static gboolean OnRetry(gpointer self);

  GDBusConnection* connection_;
  std::string itemName_;
  std::function<void()> onHostChange_;
  // Cancelled, and replaced, whenever the watcher goes away: its answers
  // still on their way are the old watcher's.
  GObjectPtr<GCancellable> cancellable_;
  guint watch_ = 0;
  guint signals_ = 0;
  guint retry_ = 0;
  int attempts_ = 0;
  bool registered_ = false;
  bool hostRegistered_ = false;
};

}  // namespace platform
