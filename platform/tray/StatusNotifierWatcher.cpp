/*
 * Registers one tray item with the StatusNotifierWatcher service and keeps track of whether a host
 * is there to show it. The name watch starts each round: when the service appears the item is
 * registered, success leads to a query for a host, and the answer goes to SetHost, which reports
 * changes. Signals from the watcher update the host state after that, and the service vanishing
 * resets everything. Calls in flight share one cancellable, which is what keeps late answers from
 * reaching a stale state or a destroyed object. Only HostPresent, used before an item exists,
 * blocks.
 */
#include "platform/tray/StatusNotifierWatcher.h"

#include "platform/base/Warning.h"

#include "platform/glib/CallbackGuard.h"
#include "platform/glib/GLibPtr.h"

#include <string_view>

namespace platform {

namespace {

constexpr const char* kWatcherName = StatusNotifierWatcher::kName;
constexpr const char* kWatcherPath = StatusNotifierWatcher::kPath;
constexpr const char* kWatcherInterface = StatusNotifierWatcher::kInterface;
constexpr const char* kHostProperty = "IsStatusNotifierHostRegistered";
// Start-up asks the bus and the watcher at once and must not hang on a
// watcher that does not answer.
constexpr int kQueryTimeoutMs = 2000;
// A watcher may own its bus name a moment before it serves its object
// (status-notifier-watcher does, answering UnknownObject meanwhile): the item
// tries again for about a second.
constexpr int kRegisterAttempts = 10;
constexpr guint kRetryDelayMs = 100;

// Takes over the floating arguments, so callers need not release them. A reply that does not match
// replyType counts as a failure too, so a non-null result can be unpacked without checking its
// outer type. NO_AUTO_START keeps a mere question from launching the service.
VariantPtr CallSync(GDBusConnection* connection, const char* name, const char* path,
                    const char* interface, const char* method, GVariant* arguments,
                    const char* replyType) {
  // A failure means "no": no watcher, or one without the property.
  return VariantPtr(g_dbus_connection_call_sync(
      connection, name, path, interface, method, arguments, G_VARIANT_TYPE(replyType),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, kQueryTimeoutMs, nullptr, nullptr));
}

bool WatcherRuns(GDBusConnection* connection) {
  // The bus itself answers this, not the watcher, so an absent watcher is found out without
  // waiting on it.
  auto reply =
      CallSync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
               "NameHasOwner", g_variant_new("(s)", kWatcherName), "(b)");
  // Stays FALSE when the call failed, which makes a failure read as "not running".
  gboolean owned = FALSE;
  if (reply) {
    g_variant_get(reply.get(), "(b)", &owned);
  }
  return owned;
}

// The result is a floating reference that the receiving call consumes, so each call needs a new
// one.
GVariant* HostQuery() { return g_variant_new("(ss)", kWatcherInterface, kHostProperty); }

// The answer to Get(kHostProperty); none, or one of another type, is "no".
bool HostRegisteredIn(GVariant* reply) {
  if (reply == nullptr) {
    return false;
  }
  // The reply is a tuple holding a variant, so it is opened twice: child 0 is the variant, and its
  // content is the property value. Each step returns a new reference, hence the two holders.
  VariantPtr value(g_variant_get_child_value(reply, 0));
  VariantPtr inner(g_variant_get_variant(value.get()));
  // The type is tested first because g_variant_get_boolean may only be used on a boolean.
  return g_variant_is_of_type(inner.get(), G_VARIANT_TYPE_BOOLEAN) &&
         g_variant_get_boolean(inner.get());
}

bool HostRegistered(GDBusConnection* connection) {
  auto reply = CallSync(connection, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties",
                        "Get", HostQuery(), "(v)");
  return HostRegisteredIn(reply.get());
}

}  // namespace

// The null signal name subscribes to every signal of the watcher's interface; OnWatcherSignal
// picks out the ones that matter.
StatusNotifierWatcher::StatusNotifierWatcher(GDBusConnection* connection, std::string itemName,
                                             std::function<void()> onHostChange)
    : connection_(connection),
      itemName_(std::move(itemName)),
      onHostChange_(std::move(onHostChange)),
      cancellable_(AdoptGObject(g_cancellable_new())) {
  // Hosts come and go without the watcher going: a panel restarts beside a
  // watcher of its own.
  signals_ = g_dbus_connection_signal_subscribe(
      connection_, kWatcherName, kWatcherInterface, nullptr, kWatcherPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, OnWatcherSignal, this, nullptr);
  // The watch also reports an owner that is there already, so the first registration comes through
  // OnAppeared as well, once the main loop runs.
  watch_ = g_bus_watch_name_on_connection(connection_, kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                          OnAppeared, OnVanished, this, nullptr);
}

StatusNotifierWatcher::~StatusNotifierWatcher() {
  // A call still on its way reports itself cancelled, and touches nothing of
  // this object.
  g_cancellable_cancel(cancellable_.get());
  // The timer holds a plain pointer to this object and the cancellable does not cover it, so it
  // has to be removed separately.
  StopRetrying();
  g_bus_unwatch_name(watch_);
  g_dbus_connection_signal_unsubscribe(connection_, signals_);
}

// Blocks the caller. The host is asked for only when the name has an owner, so without a watcher
// this costs a single call to the bus.
bool StatusNotifierWatcher::HostPresent(GDBusConnection* connection) {
  return WatcherRuns(connection) && HostRegistered(connection);
}

// Returns at once; OnRegistered gets the outcome. Any reply type is accepted, since only success
// or failure counts.
void StatusNotifierWatcher::Register() {
  g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, kWatcherInterface,
                         "RegisterStatusNotifierItem", g_variant_new("(s)", itemName_.c_str()),
                         nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, cancellable_.get(),
                         OnRegistered, this);
}

void StatusNotifierWatcher::QueryHost() {
  g_dbus_connection_call(connection_, kWatcherName, kWatcherPath, "org.freedesktop.DBus.Properties",
                         "Get", HostQuery(), G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                         kQueryTimeoutMs, cancellable_.get(), OnHostQueried, this);
}

// Zero means that no timer is pending. An id must not be removed after its source is gone, so it
// is cleared here and in OnRetry.
void StatusNotifierWatcher::StopRetrying() {
  if (retry_ != 0) {
    g_source_remove(retry_);
    retry_ = 0;
  }
}

void StatusNotifierWatcher::Forget() {
  g_cancellable_cancel(cancellable_.get());
  // A cancelled GCancellable stays cancelled, so calls to the next watcher need a new one.
  cancellable_ = AdoptGObject(g_cancellable_new());
  StopRetrying();
  // Read before the flags are cleared, so that a watcher vanishing before the item was shown
  // causes no report.
  const bool shown = HostShown();
  registered_ = false;
  hostRegistered_ = false;
  if (shown) {
    onHostChange_();
  }
}

// Reports only a real change: with the item registered, a first true runs the callback and a
// second true does not.
void StatusNotifierWatcher::SetHost(bool registered) {
  const bool shown = HostShown();
  hostRegistered_ = registered;
  if (HostShown() != shown) {
    onHostChange_();
  }
}

void StatusNotifierWatcher::OnAppeared(GDBusConnection*, const gchar*, const gchar*,
                                       gpointer self) {
  Guarded([&] {
    auto* watcher = static_cast<StatusNotifierWatcher*>(self);
    watcher->StopRetrying();
    // Each new owner of the name gets the full number of attempts.
    watcher->attempts_ = 0;
    watcher->Register();
  });
}

void StatusNotifierWatcher::OnVanished(GDBusConnection*, const gchar*, gpointer self) {
  Guarded([&] { static_cast<StatusNotifierWatcher*>(self)->Forget(); });
}

void StatusNotifierWatcher::OnRegistered(GObject* connection, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  const VariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error));
  const ErrorPtr failure(error);
  // This test comes before self is used, because the destructor cancels as well and the object may
  // be gone by now.
  if (g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return;
  }
  Guarded([&] {
    auto* watcher = static_cast<StatusNotifierWatcher*>(self);
    if (reply) {
      // HostShown() stays false until the query answers, so nothing is reported yet.
      watcher->registered_ = true;
      watcher->QueryHost();
      return;
    }
    // Failures 1 to 9 each start a timer and the tenth gives up: ten calls with nine pauses of 100
    // ms, 900 ms plus the time of the calls. After that, only a new appearance of the service
    // starts over.
    if (++watcher->attempts_ < kRegisterAttempts) {
      watcher->retry_ = g_timeout_add(kRetryDelayMs, OnRetry, self);
      return;
    }
    Warn("the tray host did not take the tray icon " + watcher->itemName_ + ": " +
         failure->message);
  });
}

void StatusNotifierWatcher::OnHostQueried(GObject* connection, GAsyncResult* result,
                                          gpointer self) {
  GError* error = nullptr;
  const VariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error));
  const ErrorPtr failure(error);
  if (g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return;
  }
  // A failed query has no reply, which HostRegisteredIn turns into "no host".
  Guarded(
      [&] { static_cast<StatusNotifierWatcher*>(self)->SetHost(HostRegisteredIn(reply.get())); });
}

void StatusNotifierWatcher::OnWatcherSignal(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar* signal, GVariant*,
                                            gpointer self) {
  Guarded([&] {
    auto* watcher = static_cast<StatusNotifierWatcher*>(self);
    const std::string_view name(signal);
    // Until the item is registered, the answer to its registration asks.
    if (!watcher->registered_) {
      return;
    }
    if (name == "StatusNotifierHostRegistered") {
      watcher->SetHost(true);
    } else if (name == "StatusNotifierHostUnregistered") {
      // Another host may still be there.
      watcher->QueryHost();
    }
  });
}

gboolean StatusNotifierWatcher::OnRetry(gpointer self) {
  Guarded([&] {
    auto* watcher = static_cast<StatusNotifierWatcher*>(self);
    // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten before StopRetrying could
    // use it. A further failure sets a new timer.
    watcher->retry_ = 0;
    watcher->Register();
  });
  return G_SOURCE_REMOVE;
}

}  // namespace platform
