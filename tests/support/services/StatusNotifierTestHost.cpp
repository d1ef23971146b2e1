/*
 * Talks to the tray watcher and its items with blocking D-Bus calls on the session bus. The
 * constructor must obtain the host name before Register() can announce it. Items are found by
 * process: ItemOf() splits the watcher's entries into name and path and asks the bus daemon for
 * the pid behind each name, until one matches. The Item it returns is then what Property(), Call()
 * and DoubleClick() address.
 */
#include "StatusNotifierTestHost.h"

#include "Wait.h"

#include <unistd.h>

#include <stdexcept>

namespace testing_support {

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr int kCallTimeoutMs = 5000;

// Takes ownership of the error and frees it on return, so the message is copied out first. A null
// error gives the fallback text.
std::string Consume(GError* error) {
  const platform::ErrorPtr owned(error);
  return owned ? owned->message : "no reason given";
}

}  // namespace

StatusNotifierTestHost::StatusNotifierTestHost()
    : bus_(platform::AdoptGObject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))),
      name_("org.kde.StatusNotifierHost-" + std::to_string(getpid())) {
  if (bus_ == nullptr) {
    throw std::runtime_error("The tests have no session bus");
  }
  bool acquired = false;
  // The callback comes through the main context, not from within this call, so the flag turns true
  // only while the wait below runs.
  ownership_ = g_bus_own_name_on_connection(
      bus_.get(), name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; },
      nullptr, &acquired, nullptr);
  if (!WaitUntil([&] { return acquired; }, 5s)) {
    throw std::runtime_error("The test host did not get its bus name " + name_);
  }
}

StatusNotifierTestHost::~StatusNotifierTestHost() { g_bus_unown_name(ownership_); }

void StatusNotifierTestHost::Register() {
  GError* error = nullptr;
  const Variant reply(g_dbus_connection_call_sync(
      bus_.get(), kWatcher, kWatcherPath, kWatcher, "RegisterStatusNotifierHost",
      g_variant_new("(s)", name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
      &error));
  if (!reply) {
    throw std::runtime_error("The watcher did not take the test host: " + Consume(error));
  }
}

std::vector<std::string> StatusNotifierTestHost::RegisteredItems() const {
  std::vector<std::string> items;
  const Variant reply(g_dbus_connection_call_sync(
      bus_.get(), kWatcher, kWatcherPath, "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", kWatcher, "RegisteredStatusNotifierItems"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr));
  // A failed call of any kind ends here, since no error is asked for; callers that poll simply try
  // again.
  if (!reply) {
    return items;  // No watcher: no items.
  }
  GVariant* inner = nullptr;
  // Unpacking "v" gives a new reference, which the wrapper below takes over and releases.
  g_variant_get(reply.get(), "(v)", &inner);
  const Variant list(inner);
  GVariantIter iter;
  g_variant_iter_init(&iter, list.get());
  const gchar* item = nullptr;
  // "&s" lends a pointer into the list's own memory; emplace_back copies the text before the list
  // is freed.
  while (g_variant_iter_next(&iter, "&s", &item)) {
    items.emplace_back(item);
  }
  return items;
}

std::optional<int> StatusNotifierTestHost::PidOf(const std::string& busName) const {
  const Variant reply(g_dbus_connection_call_sync(
      bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", busName.c_str()), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr));
  // The daemon answers with an error when nobody owns the name, for example when an item has left
  // since the watcher listed it.
  if (!reply) {
    return std::nullopt;
  }
  guint32 pid = 0;
  g_variant_get(reply.get(), "(u)", &pid);
  return static_cast<int>(pid);
}

std::optional<StatusNotifierTestHost::Item> StatusNotifierTestHost::ItemOf(int pid) const {
  for (const auto& entry : RegisteredItems()) {
    // Watchers list an item as "name/path" or by its bus name alone.
    const auto slash = entry.find('/');
    // Splits at the first slash: ":1.42/Tray/Item" gives ":1.42" and "/Tray/Item", while ":1.42"
    // alone keeps its whole name and gets the default path.
    Item item{entry.substr(0, slash),
              slash == std::string::npos ? "/StatusNotifierItem" : entry.substr(slash)};
    // An empty optional never equals a pid, so an item whose process is unknown is passed over.
    if (PidOf(item.name) == pid) {
      return item;
    }
  }
  return std::nullopt;
}

std::optional<StatusNotifierTestHost::Item> StatusNotifierTestHost::WaitForItemOf(
    int pid, std::chrono::milliseconds timeout) const {
  std::optional<Item> item;
  // Each try overwrites the item, so after success it holds the match of the last try.
  if (!WaitUntil([&] { return (item = ItemOf(pid)).has_value(); }, timeout)) {
    return std::nullopt;
  }
  return item;
}

Variant StatusNotifierTestHost::Property(const Item& item, const char* name,
                                         std::string* error) const {
  GError* failure = nullptr;
  const Variant reply(g_dbus_connection_call_sync(
      bus_.get(), item.name.c_str(), item.path.c_str(), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.kde.StatusNotifierItem", name), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &failure));
  if (!reply) {
    // Consumed even when the caller wants no reason, because the error has to be freed either way.
    const std::string reason = Consume(failure);
    if (error != nullptr) {
      *error = reason;
    }
    return nullptr;
  }
  GVariant* value = nullptr;
  g_variant_get(reply.get(), "(v)", &value);
  return Variant(value);
}

// A floating argument tuple is consumed by the call, so it can't be used for a second one.
void StatusNotifierTestHost::Call(const Item& item, const char* method, GVariant* arguments) const {
  GError* error = nullptr;
  const Variant reply(g_dbus_connection_call_sync(
      bus_.get(), item.name.c_str(), item.path.c_str(), "org.kde.StatusNotifierItem", method,
      arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error));
  if (!reply) {
    throw std::runtime_error(std::string("The item did not answer ") + method + ": " +
                             Consume(error));
  }
}

void StatusNotifierTestHost::DoubleClick(const Item& item, const char* method) const {
  for (int call = 0; call < 2; ++call) {
    // Builds new arguments each round, as Call() uses them up. The second call goes out after the
    // first is answered, and not at all if the first throws.
    Call(item, method, g_variant_new("(ii)", 600, 1000));
  }
}

}  // namespace testing_support
