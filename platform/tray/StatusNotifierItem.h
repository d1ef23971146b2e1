#pragma once

#include "platform/glib/GLibPtr.h"
#include "platform/tray/StatusNotifierWatcher.h"
#include "platform/tray/TrayIconBackend.h"

#include <gio/gio.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The icon as a StatusNotifierItem on the session bus, for trays that host
// items over D-Bus. It has no menu and shows the icon as pixmaps, so no icon
// theme is needed. The protocol carries no clicks: the host calls Activate,
// SecondaryActivate or ContextMenu for the gestures it takes for those (most
// hosts: a left, middle or right click). The same call twice within the
// desktop's double-click time is the double-click; one call does nothing, as
// a single click on an XEmbed icon does.
class StatusNotifierItem : public TrayIconBackend {
 public:
  // Throws Exception when the item's interface cannot be exported.
  StatusNotifierItem(GObjectPtr<GDBusConnection> connection, Look look, Handlers handlers);
  ~StatusNotifierItem() override;

  // Registered with a watcher that has a host.
  bool Shown() const override { return watcher_.HostShown(); }

  // The session bus, or none when the session has no bus.
  static GObjectPtr<GDBusConnection> SessionBus();

 private:
  using NodeInfoPtr = CPtr<GDBusNodeInfo, g_dbus_node_info_unref>;

  static NodeInfoPtr ParseInterface();
  guint Export();
  guint OwnName();
  GVariant* Property(const std::string& name) const;
  void OnCall(std::string_view method);
  static void OnMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* path,
                           const gchar* interface, const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnGetProperty(GDBusConnection* connection, const gchar* sender,
                                 const gchar* path, const gchar* interface, const gchar* name,
                                 GError** error, gpointer self);
  static void OnNameLost(GDBusConnection* connection, const gchar* name, gpointer self);

  GObjectPtr<GDBusConnection> connection_;
  Look look_;
  Handlers handlers_;
  // The last activation call and when it came, to pair it with the next.
  std::string lastActivation_;
  gint64 lastActivationTime_ = 0;
  std::string busName_;
  NodeInfoPtr interfaceInfo_;
  VariantPtr iconPixmaps_;
  guint registration_ = 0;
  guint ownership_ = 0;
  StatusNotifierWatcher watcher_;
};

}  // namespace platform
