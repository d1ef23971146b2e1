/*
 * Defines the GObject type "TTrayIcon", whose instances merely hold property values, and copies
 * those values into a C++ struct. GLib runs InitClass once, when the class is first needed, and
 * InitInstance for each object; SetProperty then fills the instance as properties are set. Read
 * takes the fields straight from the instance, so its result is a snapshot that later property
 * changes do not reach.
 */
#include "platform/tray/TrayIconDescription.h"

#include "platform/base/Exception.h"

namespace platform {

namespace {

// The instance and class structures of "TTrayIcon": plain settings holders.
struct DescribedIcon {
  // Must stay the first member: AsIcon casts between the GObject pointer and this struct, which
  // works only if both start at the same address.
  GObject parent;
  gboolean visible;
  gboolean hide;
  gint restoreOn;
  gint popupMenuOn;
  // Owned by the instance: replaced in SetProperty, freed in Finalize, and null if a null string
  // was set.
  gchar* hint;
};

struct DescribedIconClass {
  GObjectClass parent;
};

// GObject reserves id 0, so the ids start at 1. kPropertyEnd comes out as 6, the length of the
// array in InitClass including its unused slot 0.
enum Property : guint { kVisible = 1, kHide, kRestoreOn, kPopupMenuOn, kHint, kPropertyEnd };

GType MouseActionType() {
  static const GType type = [] {
    // Static because GLib keeps a pointer to the table instead of copying it; the entry with null
    // names ends it.
    static const GEnumValue values[] = {
        {static_cast<gint>(TrayIconDescription::MouseAction::imNone), "imNone", "imNone"},
        {static_cast<gint>(TrayIconDescription::MouseAction::imDoubleClick), "imDoubleClick",
         "imDoubleClick"},
        {0, nullptr, nullptr}};
    return g_enum_register_static("TTrayIconMouseAction", values);
  }();
  return type;
}

// Does no type check, so the caller must know that the object is a TTrayIcon.
DescribedIcon* AsIcon(GObject* object) { return reinterpret_cast<DescribedIcon*>(object); }

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  DescribedIcon* icon = AsIcon(object);
  switch (id) {
    case kVisible:
      icon->visible = g_value_get_boolean(value);
      break;
    case kHide:
      icon->hide = g_value_get_boolean(value);
      break;
    case kRestoreOn:
      icon->restoreOn = g_value_get_enum(value);
      break;
    case kPopupMenuOn:
      icon->popupMenuOn = g_value_get_enum(value);
      break;
    case kHint:
      g_free(icon->hint);
      icon->hint = g_value_dup_string(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  DescribedIcon* icon = AsIcon(object);
  switch (id) {
    case kVisible:
      g_value_set_boolean(value, icon->visible);
      break;
    case kHide:
      g_value_set_boolean(value, icon->hide);
      break;
    case kRestoreOn:
      g_value_set_enum(value, icon->restoreOn);
      break;
    case kPopupMenuOn:
      g_value_set_enum(value, icon->popupMenuOn);
      break;
    case kHint:
      g_value_set_string(value, icon->hint);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

// Set in InitClass so that Finalize can pass the object on to GObject's own finalizer.
GObjectClass* parentClass = nullptr;

void Finalize(GObject* object) {
  g_free(AsIcon(object)->hint);
  parentClass->finalize(object);
}

void InitClass(gpointer klass, gpointer) {
  auto* objectClass = G_OBJECT_CLASS(klass);
  parentClass = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  objectClass->set_property = SetProperty;
  objectClass->get_property = GetProperty;
  objectClass->finalize = Finalize;
  // G_PARAM_STATIC_STRINGS lets GLib keep the names and texts without copying them, so they must
  // be literals or live as long.
  const auto flags = static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  const gint none = static_cast<gint>(TrayIconDescription::MouseAction::imNone);
  // The index in this array becomes the property id, so the order must match the Property enum:
  // "visible" at index 1 is kVisible, "hint" at index 5 is kHint.
  GParamSpec* properties[kPropertyEnd] = {
      nullptr,
      g_param_spec_boolean("visible", "Visible", "The icon is shown", FALSE, flags),
      g_param_spec_boolean("hide", "Hide", "Minimizing withdraws the window", FALSE, flags),
      g_param_spec_enum("restore-on", "Restore on", "The gesture that restores the window",
                        MouseActionType(), none, flags),
      g_param_spec_enum("popup-menu-on", "Popup menu on", "The gesture that opens the menu",
                        MouseActionType(), none, flags),
      g_param_spec_string("hint", "Hint", "The tooltip", "", flags)};
  g_object_class_install_properties(objectClass, kPropertyEnd, properties);
}

// GObject hands over zeroed memory, which already means FALSE and imNone, the declared defaults.
// Those defaults are not applied to a new object by themselves, so hint gets its empty string
// here.
void InitInstance(GTypeInstance* instance, gpointer) {
  AsIcon(G_OBJECT(instance))->hint = g_strdup("");
}

}  // namespace

// The static local registers the type once, however often this is called; a type name cannot be
// registered twice.
GType TrayIconDescription::Type() {
  static const GType type = g_type_register_static_simple(
      G_TYPE_OBJECT, "TTrayIcon", sizeof(DescribedIconClass), InitClass, sizeof(DescribedIcon),
      InitInstance, G_TYPE_FLAG_FINAL);
  return type;
}

TrayIconDescription TrayIconDescription::Read(GObject* object, const std::string& name) {
  // Also turns away null, so the unchecked cast below is given a real TTrayIcon.
  if (object == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(object, Type())) {
    throw Exception("\"" + name + "\" in the window description is not a TTrayIcon");
  }
  const DescribedIcon* icon = AsIcon(object);
  TrayIconDescription description;
  description.visible = icon->visible;
  description.hide = icon->hide;
  description.restoreOn = static_cast<MouseAction>(icon->restoreOn);
  description.popupMenuOn = static_cast<MouseAction>(icon->popupMenuOn);
  // A std::string must not be built from a null pointer, and hint can be null.
  description.hint = icon->hint != nullptr ? icon->hint : "";
  return description;
}

}  // namespace platform
