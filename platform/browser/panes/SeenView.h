#pragma once

#include <webkit2/webkit2.h>

namespace platform {

// Whether any of a view's window shows (WindowVisibility): while other
// windows cover all of it, the view is unmapped, its place in the layout
// kept. The engine counts a view's page as shown while the view is mapped
// in a window that is not minimized; it does not look at what covers the
// window. Unmapped, the page is hidden as in the tray: no painting, no
// animation frames, timers slowed. The toolkit takes the window's focus
// away from a widget unmapped so; the user left it there, so it comes back
// with the view, unless the focus has gone elsewhere since.
class SeenView {
 public:
  explicit SeenView(WebKitWebView* view) : view_(view) {}
  SeenView(const SeenView&) = delete;
  SeenView& operator=(const SeenView&) = delete;

  void Set(bool seen);

 private:
  WebKitWebView* view_;
  bool focusedWhenUnseen_ = false;
};

}  // namespace platform
