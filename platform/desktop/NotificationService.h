#pragma once

#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <functional>
#include <string>

namespace platform {

// The desktop's notification service, org.freedesktop.Notifications on the
// session bus. The bus is reached at the first notification, not before: a
// run that never notifies never waits for it. Without a bus or a service a
// notification is dropped without a word, as the desktop has nowhere to show
// it.
class NotificationService {
 public:
  struct Sender {
    // The program's name and its application id, which names its icon in
    // the icon theme and its launcher entry.
    std::string name;
    std::string applicationId;
  };
  struct Message {
    std::string summary;
    std::string body;
  };
  struct Handlers {
    // The user chose the notification itself (its "default" action).
    std::function<void(guint32 id)> clicked;
    // The service took it away: expired, dismissed, or closed by a call.
    std::function<void(guint32 id)> closed;
  };
  using ShownHandler = std::function<void(guint32 id)>;

  NotificationService(Sender sender, Handlers handlers);
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;
  // Sends the closes still queued before the process may end.
  ~NotificationService();

  // Shows the message, in place of the notification replacesId unless that
  // is 0. onShown gets the service's id for it; it is never called when the
  // message was not shown, nor after this object is gone.
  void Notify(const Message& message, guint32 replacesId, ShownHandler onShown);
  void Close(guint32 id);

 private:
  struct PendingNotify;

  GDBusConnection* Bus();
  GVariant* NotifyArguments(const Message& message, guint32 replacesId) const;
  // The "image-data" hint with the program's icon, where the icon theme
  // does not have it; else nothing.
  GVariant* IconPixels() const;
  static void OnNotified(GObject* bus, GAsyncResult* result, gpointer pending);
  static void OnSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* signal, GVariant* parameters, gpointer self);
  void ReportFailure(const GError* error) const;

  Sender sender_;
  Handlers handlers_;
  bool reached_ = false;
  GObjectPtr<GDBusConnection> bus_;
  GObjectPtr<GCancellable> cancellable_;
  guint subscription_ = 0;
};

}  // namespace platform
