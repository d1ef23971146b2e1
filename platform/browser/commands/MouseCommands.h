#pragma once

#include "platform/browser/commands/PageCommands.h"
#include "platform/glib/SignalHandlers.h"

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace platform {

// What the user asks of a page with the mouse, as browsers taught them:
// the mouse's back and forward buttons step back and forward as Alt+Left
// and Alt+Right do, and the wheel with Ctrl held zooms in and out as Ctrl
// with + and - do, a step a notch. Read from the view before its page sees
// them; each command goes to the handler, which runs it as the window runs
// the keys' commands.
class MouseCommands {
 public:
  using Handler = std::function<void(PageCommand)>;

  MouseCommands(WebKitWebView* view, Handler handler);
  MouseCommands(const MouseCommands&) = delete;
  MouseCommands& operator=(const MouseCommands&) = delete;

 private:
  static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer self);
  // The zoom steps a turn of the wheel with Ctrl held makes; a fine turn
  // (a touchpad's) adds up until it makes one.
  int ZoomSteps(const GdkEventScroll* event);

  SignalHandlers handlers_;
  Handler handler_;
  // A fine turn that has not made a step yet; upward is negative.
  double turned_ = 0;
};

}  // namespace platform
