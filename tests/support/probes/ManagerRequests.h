#pragma once

#include "XWindows.h"

namespace testing_support {

// What a window manager's buttons and a pager ask of a client window, sent
// the way they send it; for managers that have no _NET_CLOSE_WINDOW or that
// list no clients (weston).
class ManagerRequests {
 public:
  explicit ManagerRequests(const XWindows& windows) : windows_(windows) {}

  // The close button: WM_DELETE_WINDOW sent to the window.
  void Close(XWindow window) const;
  // A pager's request to add both maximized states, sent to the root.
  void Maximize(XWindow window) const;

 private:
  const XWindows& windows_;
};

}  // namespace testing_support
