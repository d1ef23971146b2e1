#pragma once

#include "platform/glib/GLibPtr.h"
#include "platform/tray/StatusNotifierWatcher.h"
#include "platform/tray/TrayIconBackend.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace platform {

// The icon as a StatusNotifierItem on the session bus, for trays that host
// items over D-Bus. It has no menu and shows the icon as pixmaps, so no icon
// theme is needed. The protocol carries no clicks: the host calls Activate or
// SecondaryActivate for whatever gesture it takes for those.
class StatusNotifierItem : public TrayIconBackend {
 public:
  // Throws Exception when the item's interface cannot be exported.
  StatusNotifierItem(GObjectPtr<GDBusConnection> connection, Look look,
                     ActivationHandler onActivation);
  ~StatusNotifierItem() override;

  // The session bus, or none when the session has no bus.
  static GObjectPtr<GDBusConnection> SessionBus();

 private:
  using NodeInfoPtr = CPtr<GDBusNodeInfo, g_dbus_node_info_unref>;

  static NodeInfoPtr ParseInterface();
  guint Export();
  guint OwnName();
  GVariant* Property(const std::string& name) const;
  static void OnMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* path,
                           const gchar* interface, const gchar* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer self);
  static GVariant* OnGetProperty(GDBusConnection* connection, const gchar* sender,
                                 const gchar* path, const gchar* interface, const gchar* name,
                                 GError** error, gpointer self);
  static void OnNameLost(GDBusConnection* connection, const gchar* name, gpointer self);

  GObjectPtr<GDBusConnection> connection_;
  Look look_;
  ActivationHandler onActivation_;
  std::string busName_;
  NodeInfoPtr interfaceInfo_;
  VariantPtr iconPixmaps_;
  guint registration_ = 0;
  guint ownership_ = 0;
  StatusNotifierWatcher watcher_;
};

}  // namespace platform
