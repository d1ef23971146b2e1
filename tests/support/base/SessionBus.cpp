/*
 * Asks the bus daemon for its id over the process's session connection and runs the main loop
 * until the callback has set a flag, or the time is up.
 */
#include "SessionBus.h"

#include "Wait.h"
#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <memory>

namespace testing_support {

bool WaitForSessionBusRoundTrip(std::chrono::milliseconds timeout) {
  const auto bus = platform::AdoptGObject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) {
    return false;
  }
  // Shared with the callback, which may come after a wait that gave up.
  auto answered = std::make_shared<bool>(false);
  g_dbus_connection_call(
      bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId",
      nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer flag) {
        // Takes back the heap copy of the pointer made for this call, so the flag outlives a wait
        // that timed out and the copy is freed here.
        const std::unique_ptr<std::shared_ptr<bool>> done(
            static_cast<std::shared_ptr<bool>*>(flag));
        GError* error = nullptr;
        const platform::VariantPtr reply(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error));
        // A failed call sets the flag too; reply and error are taken only to be freed.
        const platform::ErrorPtr failure(error);
        **done = true;
      },
      new std::shared_ptr<bool>(answered));
  return WaitUntil([&] { return *answered; }, timeout);
}

}  // namespace testing_support
