/*
 * Builds the client messages by hand and passes them through the connection of the XWindows object
 * it was given, which must outlive it. Neither request waits for an answer, so a caller has to
 * watch for the effect itself.
 */
#include "ManagerRequests.h"

#include <X11/Xlib.h>

namespace testing_support {

void ManagerRequests::Close(XWindow window) const {
  Display* display = windows_.Connection();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  // XSendEvent just queues the event; without the flush it could stay in Xlib's buffer.
  XFlush(display);
}

void ManagerRequests::Maximize(XWindow window) const {
  constexpr long kAdd = 1;  // _NET_WM_STATE_ADD
  constexpr long kFromPager = 2;
  windows_.AskWindowManager(
      window, "_NET_WM_STATE",
      {kAdd, static_cast<long>(windows_.Intern("_NET_WM_STATE_MAXIMIZED_VERT")),
       static_cast<long>(windows_.Intern("_NET_WM_STATE_MAXIMIZED_HORZ")), kFromPager});
}

}  // namespace testing_support
