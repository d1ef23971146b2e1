/*
 * Defines a GObject type that implements GIO's network monitor interface on top of one flag, and
 * registers it as an extension so that GIO creates it as the default monitor. Install() must run,
 * and return true, before SetNetworkAvailable() is used, because that casts the default monitor to
 * this type. The properties and the reachability checks read the flag; SetNetworkAvailable()
 * changes it and tells the listeners.
 */
#include "TestNetworkMonitor.h"

#include <gio/gio.h>

// A network monitor that says what the test last told it.
struct ZolvatTestNetworkMonitor {
  // Has to stay the first member: GObject treats a pointer to the instance as a pointer to its
  // parent.
  GObject parent;
  gboolean available;
};
struct ZolvatTestNetworkMonitorClass {
  GObjectClass parent;
};

// Starts at 1 because GObject reserves property id 0.
enum { kPropertyAvailable = 1, kPropertyMetered, kPropertyConnectivity };

// Declared ahead because the type definition macro below refers to both functions.
static void zolvat_test_network_monitor_iface_init(GNetworkMonitorInterface* iface);
static void zolvat_test_network_monitor_initable_init(GInitableIface* iface);

// A network monitor is initable, as GIO makes it.
G_DEFINE_TYPE_WITH_CODE(ZolvatTestNetworkMonitor, zolvat_test_network_monitor, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(G_TYPE_INITABLE,
                                              zolvat_test_network_monitor_initable_init)
                            G_IMPLEMENT_INTERFACE(G_TYPE_NETWORK_MONITOR,
                                                  zolvat_test_network_monitor_iface_init))

static ZolvatTestNetworkMonitor* AsTestMonitor(gpointer object) {
  return G_TYPE_CHECK_INSTANCE_CAST(object, zolvat_test_network_monitor_get_type(),
                                    ZolvatTestNetworkMonitor);
}

static void zolvat_test_network_monitor_init(ZolvatTestNetworkMonitor* monitor) {
  // The network is up until the test says otherwise.
  monitor->available = TRUE;
}

// Derives all three properties from the flag: when it is TRUE connectivity is FULL, when FALSE it
// is LOCAL, and metered stays FALSE in both cases.
static void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  const gboolean available = AsTestMonitor(object)->available;
  switch (id) {
    case kPropertyAvailable:
      g_value_set_boolean(value, available);
      break;
    case kPropertyMetered:
      g_value_set_boolean(value, FALSE);
      break;
    case kPropertyConnectivity:
      g_value_set_enum(value,
                       available ? G_NETWORK_CONNECTIVITY_FULL : G_NETWORK_CONNECTIVITY_LOCAL);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

static void zolvat_test_network_monitor_class_init(ZolvatTestNetworkMonitorClass* type) {
  GObjectClass* object = G_OBJECT_CLASS(type);
  object->get_property = GetProperty;
  // The interface already declares these properties; overriding ties them to the ids that
  // GetProperty() switches on.
  g_object_class_override_property(object, kPropertyAvailable, "network-available");
  g_object_class_override_property(object, kPropertyMetered, "network-metered");
  g_object_class_override_property(object, kPropertyConnectivity, "connectivity");
}

// Looks at neither the address nor the cancellable, so even loopback counts as unreachable while
// the flag is off.
static gboolean CanReach(GNetworkMonitor* monitor, GSocketConnectable*, GCancellable*,
                         GError** error) {
  if (AsTestMonitor(monitor)->available) {
    return TRUE;
  }
  g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, "No network");
  return FALSE;
}

static void CanReachAsync(GNetworkMonitor* monitor, GSocketConnectable* connectable,
                          GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data) {
  // The result is known at once, but the task still hands it to the callback from the main context
  // later, as callers of an asynchronous method expect.
  GTask* task = g_task_new(monitor, cancellable, callback, data);
  GError* error = nullptr;
  if (CanReach(monitor, connectable, cancellable, &error)) {
    g_task_return_boolean(task, TRUE);
  } else {
    // The task takes over the error, so it isn't freed here.
    g_task_return_error(task, error);
  }
  g_object_unref(task);
}

static gboolean CanReachFinish(GNetworkMonitor*, GAsyncResult* result, GError** error) {
  return g_task_propagate_boolean(G_TASK(result), error);
}

// GIO initializes a monitor before it settles on it and moves on to the next candidate if that
// fails, so this has to succeed.
static gboolean Initialize(GInitable*, GCancellable*, GError**) { return TRUE; }

static void zolvat_test_network_monitor_initable_init(GInitableIface* iface) {
  iface->init = Initialize;
}

static void zolvat_test_network_monitor_iface_init(GNetworkMonitorInterface* iface) {
  iface->can_reach = CanReach;
  iface->can_reach_async = CanReachAsync;
  iface->can_reach_finish = CanReachFinish;
}

namespace testing_support::test_network_monitor {

namespace {

constexpr const char* kName = "zolvat-test";

}  // namespace

bool Install() {
  // Registers once per process; later calls just repeat the check below.
  static bool implemented = false;
  if (!implemented) {
    // Above every monitor of GIO's own, so that it is the one GIO picks.
    g_io_extension_point_register(G_NETWORK_MONITOR_EXTENSION_POINT_NAME);
    g_io_extension_point_implement(G_NETWORK_MONITOR_EXTENSION_POINT_NAME,
                                   zolvat_test_network_monitor_get_type(), kName, 1000);
    implemented = true;
  }
  // Asking for the default makes GIO create it now and keep it. If another monitor was created
  // earlier, the type check gives false.
  return G_TYPE_CHECK_INSTANCE_TYPE(g_network_monitor_get_default(),
                                    zolvat_test_network_monitor_get_type());
}

void SetNetworkAvailable(bool available) {
  GNetworkMonitor* monitor = g_network_monitor_get_default();
  ZolvatTestNetworkMonitor* ours = AsTestMonitor(monitor);
  // Setting the same state again emits nothing.
  if (ours->available == gboolean(available)) {
    return;
  }
  // Changed before the signals go out, so that handlers that read the monitor see the new state.
  ours->available = available;
  g_object_notify(G_OBJECT(monitor), "network-available");
  g_object_notify(G_OBJECT(monitor), "connectivity");
  g_signal_emit_by_name(monitor, "network-changed", ours->available);
}

}  // namespace testing_support::test_network_monitor
