#pragma once

#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

namespace platform {

// Keeps the engine from painting a view until its first page has committed
// (or failed, or its web process stopped). Before that the view has nothing
// to paint, but the engine, asked to paint a view that does not composite
// with GL, may block this process for up to half a second waiting for the
// view's web process to show what it has; and that web process, in the
// middle of its first navigation, is itself waiting for this process to
// decide on the navigation. Both then sit idle until the engine gives up
// waiting: a start that takes half a second longer, now and then.
class FirstPageGate {
 public:
  explicit FirstPageGate(WebKitWebView* view);
  FirstPageGate(const FirstPageGate&) = delete;
  FirstPageGate& operator=(const FirstPageGate&) = delete;

  // The first page committed, failed, or its web process stopped: from now
  // on the engine paints the view.
  void Open();

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer self);

  WebKitWebView* view_;
  SignalHandlers handlers_;
  bool open_ = false;
};

}  // namespace platform
