#pragma once

#include "platform/base/Resources.h"
#include "platform/glib/GLibPtr.h"
#include "platform/glib/SignalHandlers.h"

#include <gtkmm/builder.h>
#include <gtkmm/overlay.h>
#include <gtkmm/progressbar.h>
#include <webkit2/webkit2.h>

#include <optional>

namespace platform {

// While a view's page loads, a thin line along the view's top edge, filled
// as far as the engine reckons the load has come, and the busy pointer over
// the view; both go when the load has ended, the page loaded or not. The
// line lies over the page, so that the view keeps its size and place, and
// clicks go through it to the page. It is described in bars/LoadProgress.ui
// among the stored files.
class LoadProgress {
 public:
  // content: what it lies over (the view with its find bar and strip).
  LoadProgress(WebKitWebView* view, Gtk::Widget& content, const Resources& stored);
  LoadProgress(const LoadProgress&) = delete;
  LoadProgress& operator=(const LoadProgress&) = delete;

  // What the view's owner packs in the view's place.
  Gtk::Widget& Widget() { return overlay_; }

 private:
  static void OnLoadState(WebKitWebView*, GParamSpec*, gpointer self);
  static void OnRealize(GtkWidget*, gpointer self);
  static void OnPointerSet(GdkWindow*, GParamSpec*, gpointer self);
  Gtk::ProgressBar& LoadLine(const Resources& stored);
  void Update();
  void WatchPointer();
  void ShowBusyPointer();
  void GiveBackPagePointer();
  GdkCursor* BusyPointer();

  WebKitWebView* view_;
  Glib::RefPtr<Gtk::Builder> description_;
  Gtk::Overlay overlay_;
  Gtk::ProgressBar& line_;
  SignalHandlers viewHandlers_;
  // On the view's own window, while it has one.
  std::optional<SignalHandlers> windowHandlers_;
  GObjectPtr<GdkCursor> busy_;
  // The pointer the page asked for last, given back when the load ends.
  GObjectPtr<GdkCursor> pagePointer_;
  bool loading_ = false;
};

}  // namespace platform
