#pragma once

#include <glib-object.h>

#include <string>

namespace platform {

// The settings a window description gives its tray icon. The description
// declares the icon as an object of the GObject type "TTrayIcon":
//   <object class="TTrayIcon" id="TrayIcon1">
//     <property name="restore-on">imDoubleClick</property> ...
// with the properties visible, hide (minimizing withdraws the window),
// restore-on and popup-menu-on (imNone or imDoubleClick) and hint (the
// tooltip; empty for none).
struct TrayIconDescription {
  enum class MouseAction { imNone, imDoubleClick };

  bool visible = false;
  bool hide = false;
  MouseAction restoreOn = MouseAction::imNone;
  MouseAction popupMenuOn = MouseAction::imNone;
  std::string hint;

  // The "TTrayIcon" type, registered on first use. GtkBuilder only creates
  // objects of types already registered, so this runs before a description
  // is loaded.
  static GType Type();

  // The settings of a described object; throws Exception, naming the object,
  // when it is not a TTrayIcon.
  static TrayIconDescription Read(GObject* object, const std::string& name);
};

}  // namespace platform
