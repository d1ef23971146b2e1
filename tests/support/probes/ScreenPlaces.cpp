/*
 * Turns a place inside a widget or a web page into root coordinates. Both public functions find a
 * middle point in the widget's own pixels, and ScreenPointOf then adds the widget's offset in its
 * toplevel and that window's origin on the screen.
 */
#include "ScreenPlaces.h"

#include "Wait.h"
#include "WebProbe.h"

#include <sstream>

namespace testing_support {

namespace {

// The toplevel must be realized, as its GdkWindow gives the origin.
std::pair<int, int> ScreenPointOf(GtkWidget* widget, int x, int y) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  int inWindowX = 0, inWindowY = 0;
  gtk_widget_translate_coordinates(widget, toplevel, x, y, &inWindowX, &inWindowY);
  int originX = 0, originY = 0;
  gdk_window_get_origin(gtk_widget_get_window(toplevel), &originX, &originY);
  return {originX + inWindowX, originY + inWindowY};
}

}  // namespace

std::pair<int, int> ScreenCentreOf(GtkWidget* widget) {
  return ScreenPointOf(widget, gtk_widget_get_allocated_width(widget) / 2,
                       gtk_widget_get_allocated_height(widget) / 2);
}

// The selector is pasted between single quotes in the script, so it may hold double quotes but no
// single ones. The rectangle is relative to the viewport: left 10 and width 25 give 22.5, rounded
// to 23.
std::optional<std::pair<int, int>> ScreenCentreOfElement(WebKitWebView* view,
                                                         const std::string& selector) {
  // The page's CSS pixels are the widget's pixels at zoom level 1 on the
  // test display, whose scale is 1.
  const std::string script = "(() => { const e = document.querySelector('" + selector +
                             "'); if (!e) return '';"
                             " const r = e.getBoundingClientRect();"
                             " return Math.round(r.left + r.width / 2) + ' ' +"
                             " Math.round(r.top + r.height / 2); })()";
  const auto place = Evaluate(view, script, 5s);
  if (!place.has_value() || place->empty()) {
    return std::nullopt;
  }
  std::istringstream numbers(*place);
  int x = 0, y = 0;
  numbers >> x >> y;
  return ScreenPointOf(GTK_WIDGET(view), x, y);
}

}  // namespace testing_support
