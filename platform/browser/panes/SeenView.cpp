/*
 * Hides or shows the view and carries the keyboard focus across the gap.
 */
#include "platform/browser/panes/SeenView.h"

namespace platform {

void SeenView::Set(bool seen) {
  GtkWidget* view = GTK_WIDGET(view_);
  if (!seen) {
    // Read before the view is hidden below, since hiding it takes the focus away.
    focusedWhenUnseen_ = gtk_widget_is_focus(view) != FALSE;
  }
  gtk_widget_set_child_visible(view, seen ? TRUE : FALSE);
  if (seen && focusedWhenUnseen_) {
    focusedWhenUnseen_ = false;
    GtkWidget* window = gtk_widget_get_toplevel(view);
    if (GTK_IS_WINDOW(window) && gtk_window_get_focus(GTK_WINDOW(window)) == nullptr) {
      gtk_widget_grab_focus(view);
    }
  }
}

}  // namespace platform
