#include "StatusNotifierWatcher.h"

#include "GLibPtr.h"

namespace platform {

namespace {

constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kWatcherInterface = "org.kde.StatusNotifierWatcher";
// Start-up asks the bus and the watcher at once and must not hang on a
// watcher that does not answer.
constexpr int kQueryTimeoutMs = 2000;

VariantPtr CallSync(GDBusConnection* connection, const char* name, const char* path,
                    const char* interface, const char* method, GVariant* arguments,
                    const char* replyType) {
  // A failure means "no": no watcher, or one without the property.
  return VariantPtr(g_dbus_connection_call_sync(
      connection, name, path, interface, method, arguments, G_VARIANT_TYPE(replyType),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kQueryTimeoutMs, nullptr, nullptr));
}

bool WatcherRuns(GDBusConnection* connection) {
  auto reply =
      CallSync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
               "NameHasOwner", g_variant_new("(s)", kWatcherName), "(b)");
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply.get(), "(b)", &owned);
  }
  return owned;
}

bool HostRegistered(GDBusConnection* connection) {
  auto reply =
      CallSync(connection, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
               g_variant_new("(ss)", kWatcherInterface, "IsStatusNotifierHostRegistered"), "(v)");
  if (!reply) {
    return false;
  }
  VariantPtr value(g_variant_get_child_value(reply.get(), 0));
  VariantPtr inner(g_variant_get_variant(value.get()));
  return g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_BOOLEAN) &&
         g_variant_get_boolean(inner.get());
}

}  // namespace

StatusNotifierWatcher::StatusNotifierWatcher(GDBusConnection* connection, std::string itemName)
    : itemName_(std::move(itemName)) {
  watch_ = g_bus_watch_name_on_connection(connection, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                          OnAppeared, nullptr, this, nullptr);
}

StatusNotifierWatcher::~StatusNotifierWatcher() { g_bus_unwatch_name(watch_); }

bool StatusNotifierWatcher::HostPresent(GDBusConnection* connection) {
  return WatcherRuns(connection) && HostRegistered(connection);
}

void StatusNotifierWatcher::OnAppeared(GDBusConnection* connection, const gchar*, const gchar*,
                                       gpointer self) {
  const std::string& itemName = static_cast<StatusNotifierWatcher*>(self)->itemName_;
  // The reply may come after this object is gone: the callback gets its own
  // copy of the name, for the message.
  g_dbus_connection_call(connection, kWatcherName, kWatcherPath, kWatcherInterface,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", itemName.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, OnRegistered,
                         g_strdup(itemName.c_str()));
}

void StatusNotifierWatcher::OnRegistered(GObject* connection, GAsyncResult* result,
                                         gpointer itemName) {
  const CharPtr name(static_cast<gchar*>(itemName));
  GError* error = nullptr;
  const VariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error));
  if (!reply) {
    const ErrorPtr failure(error);
    g_printerr("%s: the tray host did not take the tray icon %s: %s\n", g_get_prgname(), name.get(),
               failure->message);
  }
}

}  // namespace platform
