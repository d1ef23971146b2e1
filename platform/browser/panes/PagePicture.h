#pragma once

#include "platform/glib/GLibPtr.h"
#include "platform/glib/SignalHandlers.h"

#include <cairo.h>
#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace platform {

// The page of a view as the user last saw it, kept while the view is off
// the screen (its window in the tray) and shown in the view's place when it
// comes back, until the view's web process can paint the page again.
// A hidden view's page is not painted, and the engine throws its own copy
// of it away some seconds after the view left the screen
// (DrawingAreaProxyCoordinatedGraphics's discardBackingStoreSoon); a page
// that asked for a box meanwhile waits in its web process for the answer
// and cannot paint, so the window came back with the view blank behind the
// box until the box was answered.
class PagePicture {
 public:
  explicit PagePicture(WebKitWebView* view);
  PagePicture(const PagePicture&) = delete;
  PagePicture& operator=(const PagePicture&) = delete;
  ~PagePicture();

  // The view committed another page: the picture kept is not of it.
  void PageCommitted();
  // The view's web process stopped: the page kept is gone with it.
  void PageEnded();

 private:
  static void OnUnmap(GtkWidget*, gpointer self);
  static void OnMap(GtkWidget*, gpointer self);
  static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
  static void OnAnswered(GObject* view, GAsyncResult* result, gpointer self);
  void Keep();
  void ShowUntilPainted();
  void TakeBackQuestion();
  void Drop();

  WebKitWebView* view_;
  SignalHandlers handlers_;
  CPtr<cairo_surface_t, cairo_surface_destroy> kept_;
  // The one question out that tells when the web process paints again.
  GObjectPtr<GCancellable> asked_;
  // The view's web process has committed a page since it started: it runs,
  // and what is asked of it is answered.
  bool hasPage_ = false;
  bool showing_ = false;
  bool keeping_ = false;
};

}  // namespace platform
