#include "platform/form/PictureAccessibility.h"

#include "platform/glib/CallbackGuard.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace platform {

namespace {

// The control and its class: an event box as it is, with a signal more.
struct PictureControl {
  GtkEventBox parent;
};

struct PictureControlClass {
  GtkEventBoxClass parent;
};

// Its accessible: the event box's own, with the action.
struct PictureAccessible {
  GtkContainerAccessible parent;
};

struct PictureAccessibleClass {
  GtkContainerAccessibleClass parent;
};

gboolean EmitClick(gpointer widget) {
  Guarded([&] { g_signal_emit_by_name(widget, PictureAccessibility::kClickSignal); });
  return G_SOURCE_REMOVE;
}

gboolean DoAction(AtkAction* action, gint index) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  if (index != 0 || widget == nullptr || !gtk_widget_is_sensitive(widget) ||
      !gtk_widget_is_visible(widget)) {
    return FALSE;
  }
  // The screen reader waits over the bus for this answer; what the click
  // does (a box, a page that loads) must not keep it waiting.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, EmitClick, g_object_ref(widget), g_object_unref);
  return TRUE;
}

gint ActionCount(AtkAction*) { return 1; }

const gchar* ActionName(AtkAction*, gint index) {
  return index == 0 ? PictureAccessibility::kClickAction : nullptr;
}

void InitAction(gpointer iface, gpointer) {
  auto* action = static_cast<AtkActionIface*>(iface);
  action->do_action = DoAction;
  action->get_n_actions = ActionCount;
  action->get_name = ActionName;
}

GType AccessibleType() {
  static const GType type = [] {
    const GType registered = g_type_register_static_simple(
        GTK_TYPE_CONTAINER_ACCESSIBLE, "TImageAccessible", sizeof(PictureAccessibleClass), nullptr,
        sizeof(PictureAccessible), nullptr, G_TYPE_FLAG_FINAL);
    const GInterfaceInfo action{InitAction, nullptr, nullptr};
    g_type_add_interface_static(registered, ATK_TYPE_ACTION, &action);
    return registered;
  }();
  return type;
}

void InitControlClass(gpointer klass, gpointer) {
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), AccessibleType());
  gtk_widget_class_set_accessible_role(GTK_WIDGET_CLASS(klass), ATK_ROLE_PUSH_BUTTON);
  g_signal_new(PictureAccessibility::kClickSignal, G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
               nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

}  // namespace

GType PictureAccessibility::ControlType() {
  // Not final: gtkmm may derive from it.
  static const GType type = g_type_register_static_simple(
      GTK_TYPE_EVENT_BOX, "TImage", sizeof(PictureControlClass), InitControlClass,
      sizeof(PictureControl), nullptr, GTypeFlags(0));
  return type;
}

}  // namespace platform
