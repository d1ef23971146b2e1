/*
 * Plays the desktop's notification service on the session bus for the tests. Calls from clients
 * arrive in OnMethodCall through the main loop and update a set of notifications now showing,
 * beside a record of all that came in. Tests read that state through the Showing methods, and act
 * as the user with Click and Dismiss, which send the matching signals back. The main loop has to
 * run for a call to be answered.
 */
#include "NotificationServer.h"

#include "Wait.h"

#include <cstring>
#include <stdexcept>

namespace testing_support {

namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
// Why a notification was closed, in the protocol's words.
constexpr guint32 kDismissedByUser = 2;
// Sent when a client asked for the closing through CloseNotification.
constexpr guint32 kClosedByCall = 3;

// GDBus checks incoming calls against this description and itself refuses unknown methods and
// wrong argument types. The format strings in the handlers below must agree with it.
constexpr const char* kIntrospection = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg direction="out" type="as"/></method>
    <method name="Notify">
      <arg direction="in" type="s"/><arg direction="in" type="u"/>
      <arg direction="in" type="s"/><arg direction="in" type="s"/>
      <arg direction="in" type="s"/><arg direction="in" type="as"/>
      <arg direction="in" type="a{sv}"/><arg direction="in" type="i"/>
      <arg direction="out" type="u"/>
    </method>
    <method name="CloseNotification"><arg direction="in" type="u"/></method>
    <method name="GetServerInformation">
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
      <arg direction="out" type="s"/><arg direction="out" type="s"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)";

// Takes ownership of the error. The returned string is a copy of the message, made before the
// error is freed.
std::string Consume(GError* error) {
  const platform::ErrorPtr owned(error);
  return owned ? owned->message : "no reason given";
}

}  // namespace

NotificationServer::NotificationServer() {
  GError* error = nullptr;
  const platform::CharPtr address(
      g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error));
  if (!address) {
    throw std::runtime_error("The tests have no session bus: " + Consume(error));
  }
  // A connection apart from the process's shared one, as the service's own
  // process would have.
  bus_.reset(g_dbus_connection_new_for_address_sync(
      address.get(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  if (!bus_) {
    throw std::runtime_error("The notification service cannot reach the bus: " + Consume(error));
  }
  interface_.reset(g_dbus_node_info_new_for_xml(kIntrospection, &error));
  if (!interface_) {
    throw std::runtime_error("The notification service's interface: " + Consume(error));
  }
  static const GDBusInterfaceVTable vtable = {OnMethodCall, nullptr, nullptr, {}};
  // The object is registered before the name is requested, so a client that sees the name appear
  // finds the object already there. The pointer to this server comes back to OnMethodCall as its
  // last argument.
  registration_ = g_dbus_connection_register_object(bus_.get(), kPath, interface_->interfaces[0],
                                                    &vtable, this, nullptr, &error);
  if (registration_ == 0) {
    throw std::runtime_error("The notification service's object: " + Consume(error));
  }
  bool acquired = false;
  // DO_NOT_QUEUE makes the request fail when another service holds the name, rather than wait in
  // line for it. The flag then stays false, and the constructor throws after five seconds.
  ownership_ = g_bus_own_name_on_connection(
      bus_.get(), kName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      [](GDBusConnection*, const gchar*, gpointer flag) { *static_cast<bool*>(flag) = true; },
      nullptr, &acquired, nullptr);
  if (!WaitUntil([&] { return acquired; }, 5s)) {
    throw std::runtime_error("The notification service did not get its name");
  }
}

NotificationServer::~NotificationServer() {
  g_bus_unown_name(ownership_);
  g_dbus_connection_unregister_object(bus_.get(), registration_);
  // Closing the connection gives up the name at once.
  g_dbus_connection_close_sync(bus_.get(), nullptr, nullptr);
}

void NotificationServer::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* method, GVariant* parameters,
                                      GDBusMethodInvocation* invocation, gpointer self) {
  // GDBus takes a plain function, so this static one finds its object through the user data given
  // at registration.
  auto* server = static_cast<NotificationServer*>(self);
  if (std::strcmp(method, "Notify") == 0) {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(u)", server->Notify(parameters)));
  } else if (std::strcmp(method, "CloseNotification") == 0) {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    // A NotificationClosed signal, if there is one, is sent before the reply to the call.
    server->CloseNotification(id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (std::strcmp(method, "GetCapabilities") == 0) {
    // Clients may ask for this list to decide whether to send buttons and body text. The null ends
    // the array for the "^as" format.
    const gchar* capabilities[] = {"actions", "body", nullptr};
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
  } else {
    // Only GetServerInformation is left here, as GDBus lets through no method that the interface
    // does not describe.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(ssss)", "stand-in", "tests", "1.0", "1.2"));
  }
}

namespace {

NotificationServer::Notification::Image ImageOf(GVariant* value) {
  NotificationServer::Notification::Image image;
  // The "b" format writes a gboolean, which is an int, so it can't point at the bool field
  // directly.
  gboolean alpha = FALSE;
  GVariant* pixels = nullptr;
  g_variant_get(value, "(iiibii@ay)", &image.width, &image.height, &image.rowstride, &alpha,
                &image.bitsPerSample, &image.channels, &pixels);
  // "@ay" hands over a reference of its own to the pixel array. The bytes are copied into the
  // image before this owner lets go of it.
  const platform::VariantPtr owned(pixels);
  image.hasAlpha = alpha != FALSE;
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(pixels, &size, 1));
  image.data.assign(bytes, size);
  return image;
}

}  // namespace

guint32 NotificationServer::Notify(GVariant* parameters) {
  Notification notification;
  const gchar *appName = nullptr, *appIcon = nullptr, *summary = nullptr, *body = nullptr;
  GVariantIter* actions = nullptr;
  GVariantIter* hints = nullptr;
  gint32 timeout = 0;
  // The "&s" strings point into the parameters and are copied below; the two iterators are
  // allocated and must be freed.
  g_variant_get(parameters, "(&su&s&s&sasa{sv}i)", &appName, &notification.replacesId, &appIcon,
                &summary, &body, &actions, &hints, &timeout);
  const platform::CPtr<GVariantIter, g_variant_iter_free> ownedActions(actions);
  const platform::CPtr<GVariantIter, g_variant_iter_free> ownedHints(hints);
  notification.appName = appName;
  notification.appIcon = appIcon;
  notification.summary = summary;
  notification.body = body;
  const gchar* action = nullptr;
  // The protocol sends actions as one flat list of key and label in turn, so a single button
  // "default", "Open" gives two entries here.
  while (g_variant_iter_next(actions, "&s", &action)) {
    notification.actions.emplace_back(action);
  }
  const gchar* key = nullptr;
  GVariant* value = nullptr;
  // Each round hands over a new reference to the value, which the owner inside the loop releases.
  while (g_variant_iter_next(hints, "{&sv}", &key, &value)) {
    const platform::VariantPtr owned(value);
    // Only hints with a string value go into the map; one of another type, such as a byte, is left
    // out.
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING)) {
      notification.hints[key] = g_variant_get_string(value, nullptr);
    }
    if (std::string(key) == "image-data" &&
        g_variant_is_of_type(value, G_VARIANT_TYPE("(iiibiiay)"))) {
      notification.image = ImageOf(value);
    }
  }
  // As the protocol has it: an id still shown is replaced in place, else
  // the notification is a new one.
  notification.id =
      showing_.contains(notification.replacesId) ? notification.replacesId : ++lastId_;
  // The map keeps only the latest content under an id, whereas the record below gets an entry for
  // replacements too.
  showing_[notification.id] = notification;
  notified_.push_back(notification);
  return notification.id;
}

void NotificationServer::CloseNotification(guint32 id) {
  // The call is recorded even when the id is not showing. The signal goes out only if something
  // was removed, so closing twice does not announce it twice.
  closeCalls_.push_back(id);
  if (showing_.erase(id) > 0) {
    Emit("NotificationClosed", g_variant_new("(uu)", id, kClosedByCall));
  }
}

// "default" is the protocol's key for a click on the notification itself. The notification stays
// in the set showing; only Dismiss or a CloseNotification call takes it out.
void NotificationServer::Click(guint32 id) {
  Emit("ActionInvoked", g_variant_new("(us)", id, "default"));
}

// Leaves closeCalls_ alone, as that holds only what clients asked for.
void NotificationServer::Dismiss(guint32 id) {
  if (showing_.erase(id) > 0) {
    Emit("NotificationClosed", g_variant_new("(uu)", id, kDismissedByUser));
  }
}

void NotificationServer::Emit(const char* signal, GVariant* parameters) {
  // Without a destination the signal is broadcast to whoever listens. The call takes over the
  // floating parameters, so callers need not free them, and the flush returns once the message has
  // been written out.
  g_dbus_connection_emit_signal(bus_.get(), nullptr, kPath, kName, signal, parameters, nullptr);
  g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
}

std::vector<NotificationServer::Notification> NotificationServer::Showing() const {
  std::vector<Notification> showing;
  for (const auto& [id, notification] : showing_) {
    showing.push_back(notification);
  }
  return showing;
}

std::optional<NotificationServer::Notification> NotificationServer::ShowingWithSummary(
    const std::string& summary) const {
  for (const auto& [id, notification] : showing_) {
    if (notification.summary == summary) {
      return notification;
    }
  }
  return std::nullopt;
}

std::optional<NotificationServer::Notification> NotificationServer::WaitForShowing(
    const std::string& summary, std::chrono::milliseconds timeout) const {
  if (!WaitUntil([&] { return ShowingWithSummary(summary).has_value(); }, timeout)) {
    return std::nullopt;
  }
  // Looked up again because the wait only tells that there is a match. The result is a copy, which
  // a later replacement or closing does not change.
  return ShowingWithSummary(summary);
}

}  // namespace testing_support
