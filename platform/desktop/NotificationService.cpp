#include "platform/desktop/NotificationService.h"

#include "platform/base/Warning.h"

#include "platform/base/UserTexts.h"
#include "platform/glib/CallbackGuard.h"

#include <gtkmm/icontheme.h>
#include <gtkmm/window.h>

#include <cstring>
#include <memory>

namespace platform {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kDefaultAction = "default";
// The service's own choice of how long a notification stays.
constexpr gint32 kServiceTimeout = -1;

// Whether the call failed only because the desktop has no notification
// service: none runs and none can be started for it.
bool NoService(const GError* error) {
  if (error->domain == G_IO_ERROR) {
    return error->code == G_IO_ERROR_CLOSED;
  }
  if (error->domain != G_DBUS_ERROR) {
    return false;
  }
  switch (error->code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
    case G_DBUS_ERROR_SPAWN_FORK_FAILED:
    case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
    case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
    case G_DBUS_ERROR_SPAWN_FAILED:
    case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
    case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
    case G_DBUS_ERROR_SPAWN_NO_MEMORY:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct NotificationService::PendingNotify {
  NotificationService* self;
  ShownHandler onShown;
};

NotificationService::NotificationService(Sender sender, Handlers handlers)
    : sender_(std::move(sender)),
      handlers_(std::move(handlers)),
      cancellable_(AdoptGObject(g_cancellable_new())) {}

NotificationService::~NotificationService() {
  g_cancellable_cancel(cancellable_.get());
  if (bus_) {
    g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
    // Queued messages are written by GDBus's own thread; a close the page
    // asked for must reach the service before the process ends.
    g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr);
  }
}

GDBusConnection* NotificationService::Bus() {
  if (reached_) {
    return bus_.get();
  }
  reached_ = true;
  // No session bus is no failure: the desktop then shows no notifications.
  bus_ = AdoptGObject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (bus_) {
    subscription_ = g_dbus_connection_signal_subscribe(
        bus_.get(), kService, kService, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        &NotificationService::OnSignal, this, nullptr);
  }
  return bus_.get();
}

void NotificationService::Notify(const Message& message, guint32 replacesId, ShownHandler onShown) {
  GDBusConnection* bus = Bus();
  if (bus == nullptr) {
    return;
  }
  auto pending = std::make_unique<PendingNotify>(PendingNotify{this, std::move(onShown)});
  g_dbus_connection_call(bus, kService, kPath, kService, "Notify",
                         NotifyArguments(message, replacesId), G_VARIANT_TYPE("(u)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(),
                         &NotificationService::OnNotified, pending.release());
}

GVariant* NotificationService::NotifyArguments(const Message& message, guint32 replacesId) const {
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  // The service reports a click on the notification as its "default"
  // action; most services show no label for it.
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", texts::kShowProgram);
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(sender_.applicationId.c_str()));
  if (GVariant* image = IconPixels()) {
    g_variant_builder_add(&hints, "{sv}", "image-data", image);
  }
  return g_variant_new("(susssasa{sv}i)", sender_.name.c_str(), replacesId,
                       sender_.applicationId.c_str(), message.summary.c_str(), message.body.c_str(),
                       &actions, &hints, kServiceTimeout);
}

GVariant* NotificationService::IconPixels() const {
  // The service finds the icon by its name in the icon theme, where an
  // installed program's icon is. A build run where it was built has none
  // there, and the notification would show an empty icon: it carries the
  // pixels of the program's own icon, which the application gave every
  // window, instead.
  if (Gtk::IconTheme::get_default()->has_icon(sender_.applicationId)) {
    return nullptr;
  }
  Glib::RefPtr<const Gdk::Pixbuf> largest;
  for (const auto& icon : Gtk::Window::get_default_icon_list()) {
    if (!largest || icon->get_width() > largest->get_width()) {
      largest = icon;
    }
  }
  if (!largest) {
    return nullptr;
  }
  // A copy: the message may be written out on GDBus's own thread, later.
  GVariant* pixels = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, largest->get_pixels(),
                                               largest->get_byte_length(), 1);
  return g_variant_new("(iiibii@ay)", largest->get_width(), largest->get_height(),
                       largest->get_rowstride(), largest->get_has_alpha(),
                       largest->get_bits_per_sample(), largest->get_n_channels(), pixels);
}

void NotificationService::OnNotified(GObject* bus, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingNotify> pending(static_cast<PendingNotify*>(data));
  GError* error = nullptr;
  const VariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
  if (!reply) {
    const ErrorPtr failure(error);
    // Cancelled: the object that asked is gone.
    if (!g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      pending->self->ReportFailure(failure.get());
    }
    return;
  }
  guint32 id = 0;
  g_variant_get(reply.get(), "(u)", &id);
  Guarded([&] { pending->onShown(id); });
}

void NotificationService::Close(guint32 id) {
  GDBusConnection* bus = Bus();
  if (bus == nullptr) {
    return;
  }
  // Nothing to wait for: a notification already gone makes no difference.
  g_dbus_connection_call(bus, kService, kPath, kService, "CloseNotification",
                         g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         nullptr, nullptr);
}

void NotificationService::OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* signal, GVariant* parameters, gpointer self) {
  Guarded([&] {
    const auto& handlers = static_cast<NotificationService*>(self)->handlers_;
    guint32 id = 0;
    if (std::strcmp(signal, "ActionInvoked") == 0 &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
      const gchar* action = nullptr;
      g_variant_get(parameters, "(u&s)", &id, &action);
      if (std::strcmp(action, kDefaultAction) == 0) {
        handlers.clicked(id);
      }
    } else if (std::strcmp(signal, "NotificationClosed") == 0 &&
               g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
      guint32 reason = 0;
      g_variant_get(parameters, "(uu)", &id, &reason);
      handlers.closed(id);
    }
  });
}

void NotificationService::ReportFailure(const GError* error) const {
  if (NoService(error)) {
    return;
  }
  Warn(std::string("the desktop did not show a notification: ") + error->message);
}

}  // namespace platform
