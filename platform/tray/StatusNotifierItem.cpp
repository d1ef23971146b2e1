/*
 * Puts an icon on the session bus as an object whose properties a tray host reads and whose
 * methods it calls. Construction builds the pixmaps once, exports the object, asks for a fresh bus
 * name and only then starts the watcher, which is given that name. Property reads are answered
 * from the look and the stored pixmaps. Method calls go to OnCall, which remembers the last
 * activation and turns a matching second one into onActivation.
 */
#include "platform/tray/StatusNotifierItem.h"

#include "platform/base/Warning.h"

#include "platform/glib/CallbackGuard.h"
#include "platform/tray/TrayLog.h"

#include "platform/base/Exception.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <vector>

namespace platform {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
// Has to equal the interface name in the XML below, or the lookup in Export finds nothing.
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";

// No Menu property and no menu object: the host has no menu to show. The
// signals announcing changes are left out because nothing ever changes.
constexpr const char* kIntrospection = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <method name="ContextMenu">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Activate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="SecondaryActivate">
      <arg name="x" type="i" direction="in"/>
      <arg name="y" type="i" direction="in"/>
    </method>
    <method name="Scroll">
      <arg name="delta" type="i" direction="in"/>
      <arg name="orientation" type="s" direction="in"/>
    </method>
  </interface>
</node>)xml";

// A pixmap of the protocol: width, height and ARGB32 pixels in network byte
// order, row after row.
GVariant* PixmapOf(const Glib::RefPtr<Gdk::Pixbuf>& picture) {
  const int width = picture->get_width();
  const int height = picture->get_height();
  const int channels = picture->get_n_channels();
  const bool alpha = picture->get_has_alpha();
  const guint8* pixels = picture->get_pixels();
  std::vector<guint8> argb;
  argb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y) {
    // Rows may be padded, so each starts a rowstride after the last: three RGB pixels take 9
    // bytes, but the stride may be 12.
    const guint8* row = pixels + static_cast<std::ptrdiff_t>(y) * picture->get_rowstride();
    for (int x = 0; x < width; ++x) {
      const guint8* pixel = row + static_cast<std::ptrdiff_t>(x) * channels;
      // The picture holds RGB or RGBA bytes, so alpha moves to the front: 10 20 30 128 becomes 128
      // 10 20 30. Without an alpha channel the pixel gets 255, fully opaque. Writing single bytes
      // gives the same order on any machine.
      argb.insert(argb.end(), {alpha ? pixel[3] : guint8{255}, pixel[0], pixel[1], pixel[2]});
    }
  }
  // The byte array copies argb, which may then go out of scope.
  return g_variant_new("(ii@ay)", width, height,
                       g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1));
}

GVariant* PixmapsOf(const std::vector<Glib::RefPtr<Gdk::Pixbuf>>& pictures) {
  GVariantBuilder builder;
  // With the type given up front, an empty list of pictures still ends as a valid empty array.
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
  for (const auto& picture : pictures) {
    g_variant_builder_add_value(&builder, PixmapOf(picture));
  }
  return g_variant_builder_end(&builder);
}

// An array without children cannot tell its element type, so it is stated.
GVariant* NoPixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// The desktop's double-click time (GTK's gtk-double-click-time setting, from
// the desktop's XSETTINGS), in microseconds; read each time, as the user may
// change it while the program runs.
gint64 DoubleClickTime() {
  gint milliseconds = 400;  // GTK's own default.
  // Without a default screen there are no settings, and the 400 stays.
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-double-click-time", &milliseconds, nullptr);
  }
  // Widened before multiplying; 400 ms gives 400000, the unit of g_get_monotonic_time.
  return gint64{milliseconds} * 1000;
}

// Unique on the bus: one process may show more than one icon in its life.
std::string NextBusName() {
  static int serial = 0;
  // In process 1234 the first name ends in -1234-1, the next in -1234-2.
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
}

}  // namespace

// These steps run in the order the header declares the members, and depend on it: PixmapsOf reads
// look_, Export searches interfaceInfo_, and OwnName and the watcher use busName_. The pixmaps
// start as a floating variant, sunk here so that iconPixmaps_ owns them.
StatusNotifierItem::StatusNotifierItem(GObjectPtr<GDBusConnection> connection, Look look,
                                       Handlers handlers)
    : connection_(std::move(connection)),
      look_(std::move(look)),
      handlers_(std::move(handlers)),
      busName_(NextBusName()),
      interfaceInfo_(ParseInterface()),
      iconPixmaps_(g_variant_ref_sink(PixmapsOf(look_.icons))),
      registration_(Export()),
      ownership_(OwnName()),
      watcher_(connection_.get(), busName_, [this] { handlers_.onHostChange(); }) {}

// Runs before any member goes, so the connection is still there to withdraw the name and the
// object. The watcher, declared last, is then destroyed first, while its connection lives.
StatusNotifierItem::~StatusNotifierItem() {
  g_bus_unown_name(ownership_);
  g_dbus_connection_unregister_object(connection_.get(), registration_);
}

GObjectPtr<GDBusConnection> StatusNotifierItem::SessionBus() {
  // No session bus is no failure: there is then no host of this kind.
  return AdoptGObject(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
}

StatusNotifierItem::NodeInfoPtr StatusNotifierItem::ParseInterface() {
  GError* error = nullptr;
  NodeInfoPtr info(g_dbus_node_info_new_for_xml(kIntrospection, &error));
  if (!info) {
    // Frees the error as the exception leaves, after its message was copied.
    const ErrorPtr failure(error);
    throw Exception(std::string("The tray icon's D-Bus interface is malformed: ") +
                    failure->message);
  }
  return info;
}

guint StatusNotifierItem::Export() {
  // The null is the property setter's place: the XML declares every property read-only.
  static const GDBusInterfaceVTable vtable = {OnMethodCall, OnGetProperty, nullptr, {}};
  GError* error = nullptr;
  const guint id = g_dbus_connection_register_object(
      connection_.get(), kItemPath,
      g_dbus_node_info_lookup_interface(interfaceInfo_.get(), kItemInterface), &vtable, this,
      nullptr, &error);
  if (id == 0) {
    const ErrorPtr failure(error);
    throw Exception(std::string("Cannot offer the tray icon on the session bus: ") +
                    failure->message);
  }
  return id;
}

guint StatusNotifierItem::OwnName() {
  // If the name already has an owner, the request fails instead of queueing, and OnNameLost runs.
  return g_bus_own_name_on_connection(connection_.get(), busName_.c_str(),
                                      G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, OnNameLost,
                                      this, nullptr);
}

// Also runs when the name could not be had in the first place. It only warns and changes no state.
void StatusNotifierItem::OnNameLost(GDBusConnection*, const gchar* name, gpointer) {
  Warn(std::string("the tray icon lost its bus name ") + name + "; the tray no longer shows it");
}

void StatusNotifierItem::OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                      const gchar* method, GVariant*,
                                      GDBusMethodInvocation* invocation, gpointer self) {
  // Answered first, so the host does not wait for the handler and gets its empty reply even if
  // that throws. The call uses up the invocation, which must not be touched afterwards.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  Guarded([&] { static_cast<StatusNotifierItem*>(self)->OnCall(method); });
}

void StatusNotifierItem::OnCall(std::string_view method) {
  // Scroll does nothing, and parts a pair of activations as a pointer moved
  // away would.
  if (method != "Activate" && method != "SecondaryActivate" && method != "ContextMenu") {
    lastActivation_.clear();
    tray_log::Log(tray_log::kNotTheGesture);
    return;
  }
  const gint64 now = g_get_monotonic_time();
  // With a limit of 400 ms, Activate at 0 and 300 ms is a pair. Activate at 450 ms, or ContextMenu
  // at 300 ms, is not, and becomes the first of a possible new pair. A cleared lastActivation_
  // matches none of the three methods.
  const bool paired = method == lastActivation_ && now - lastActivationTime_ <= DoubleClickTime();
  if (paired) {
    // A third call starts the next pair, as a third click does.
    lastActivation_.clear();
    // The calls carry no event time, so there is none to pass on.
    handlers_.onActivation(GDK_CURRENT_TIME);
    return;
  }
  lastActivation_ = method;
  lastActivationTime_ = now;
  tray_log::Log(tray_log::kNotTheGesture);
}

GVariant* StatusNotifierItem::OnGetProperty(GDBusConnection*, const gchar*, const gchar*,
                                            const gchar*, const gchar* name, GError** error,
                                            gpointer self) {
  GVariant* value = Guarded<GVariant*>(
      nullptr, [&] { return static_cast<StatusNotifierItem*>(self)->Property(name); });
  if (value == nullptr) {
    // GDBus expects an error with every null. An exception in Property ends here too, with the
    // same reply.
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
  }
  return value;
}

// GDBus takes over what this returns, be it a new floating variant or an added reference. Null
// means the name is unknown.
GVariant* StatusNotifierItem::Property(const std::string& name) const {
  if (name == "Category") {
    return g_variant_new_string("ApplicationStatus");
  }
  if (name == "Id") {
    return g_variant_new_string(look_.id.c_str());
  }
  if (name == "Title") {
    return g_variant_new_string(look_.title.c_str());
  }
  if (name == "Status") {
    return g_variant_new_string("Active");
  }
  // 0: the item stands for no window in particular.
  if (name == "WindowId") {
    return g_variant_new_int32(0);
  }
  if (name == "IconPixmap") {
    // The stored variant serves every read, so each hands out a reference of its own; otherwise
    // the first read would use up ours.
    return g_variant_ref(iconPixmaps_.get());
  }
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") {
    return NoPixmaps();
  }
  // No names of themed icons: the pixmaps are the icon.
  if (name == "IconName" || name == "OverlayIconName" || name == "AttentionIconName" ||
      name == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  if (name == "ToolTip") {
    // The tooltip goes into the protocol's title field, the third.
    return g_variant_new("(s@a(iiay)ss)", "", NoPixmaps(), look_.tooltip.c_str(), "");
  }
  if (name == "ItemIsMenu") {
    // Tells the host that the item takes activations and is not merely a menu.
    return g_variant_new_boolean(FALSE);
  }
  return nullptr;
}

}  // namespace platform
