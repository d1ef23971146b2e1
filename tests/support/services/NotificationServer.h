#pragma once

#include "platform/glib/GLibPtr.h"

#include <gio/gio.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A stand-in for the desktop's notification service: owns
// org.freedesktop.Notifications on the test's session bus, on a connection
// of its own and the test's main loop, keeps what it is asked to show and to
// close, and plays the user's clicks and dismissals.
class NotificationServer {
 public:
  struct Notification {
    guint32 id = 0;
    std::string appName;
    guint32 replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    // The hints that are strings.
    std::map<std::string, std::string> hints;
    // The "image-data" hint: the icon's pixels.
    struct Image {
      int width = 0, height = 0, rowstride = 0;
      bool hasAlpha = false;
      int bitsPerSample = 0, channels = 0;
      std::string data;
    };
    std::optional<Image> image;
  };

  // Returns once the service's name is its own; throws when it is not.
  NotificationServer();
  NotificationServer(const NotificationServer&) = delete;
  NotificationServer& operator=(const NotificationServer&) = delete;
  // Leaves the bus, and with it the name.
  ~NotificationServer();

  // Every Notify call, in order.
  const std::vector<Notification>& Notified() const { return notified_; }
  // Every CloseNotification call's id, in order.
  const std::vector<guint32>& CloseCalls() const { return closeCalls_; }
  // What the desktop would show now: shown, not replaced, not yet closed.
  std::vector<Notification> Showing() const;
  std::optional<Notification> ShowingWithSummary(const std::string& summary) const;
  // Runs the main loop until a notification with that summary is shown.
  [[nodiscard]] std::optional<Notification> WaitForShowing(const std::string& summary,
                                                           std::chrono::milliseconds timeout) const;

  // The user clicks the notification: its "default" action.
  void Click(guint32 id);
  // The user dismisses it.
  void Dismiss(guint32 id);

 private:
  static void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                           const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
  guint32 Notify(GVariant* parameters);
  void CloseNotification(guint32 id);
  void Emit(const char* signal, GVariant* parameters);

  platform::GObjectPtr<GDBusConnection> bus_;
  platform::CPtr<GDBusNodeInfo, g_dbus_node_info_unref> interface_;
  guint registration_ = 0;
  guint ownership_ = 0;
  guint32 lastId_ = 0;
  std::vector<Notification> notified_;
  std::vector<guint32> closeCalls_;
  std::map<guint32, Notification> showing_;
};

}  // namespace testing_support
