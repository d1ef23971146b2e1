/*
 * Registers a GtkFixed subclass with GObject; its size requests run the parent's measurement
 * first, then overwrite the natural size with the minimum.
 */
#include "platform/form/FittedClientArea.h"

#include <gtk/gtk.h>

namespace platform {

namespace {

struct FittedArea {
  GtkFixed parent;
};

struct FittedAreaClass {
  GtkFixedClass parent;
};

// Filled in by InitClass, which GObject runs before the first instance exists, so the overrides
// can call through it.
GtkWidgetClass* fixedClass = nullptr;

void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  fixedClass->get_preferred_width(widget, minimum, natural);
  *natural = *minimum;
}

void PreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  // A minimum of 300 and natural 900 from the parent leave as 300 and 300.
  fixedClass->get_preferred_height(widget, minimum, natural);
  *natural = *minimum;
}

void InitClass(gpointer klass, gpointer) {
  fixedClass = GTK_WIDGET_CLASS(g_type_class_peek_parent(klass));
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  // GtkFixed has no height-for-width of its own: GtkWidget's asks these.
  widgetClass->get_preferred_width = PreferredWidth;
  widgetClass->get_preferred_height = PreferredHeight;
}

}  // namespace

// Registers on the first call only, since GObject refuses a type name twice.
GType FittedClientArea::ControlType() {
  // Not final: gtkmm may derive from it.
  static const GType type =
      g_type_register_static_simple(GTK_TYPE_FIXED, "FittedClientArea", sizeof(FittedAreaClass),
                                    InitClass, sizeof(FittedArea), nullptr, GTypeFlags(0));
  return type;
}

}  // namespace platform
