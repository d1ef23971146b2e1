#pragma once

#include "XOwners.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace testing_support {

// What the window manager and the X server say about top-level windows,
// read on a connection of the test's own.
class XWindows {
 public:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };

  // Pixels as the screen shows them, 8-bit red, green, blue, row by row.
  struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const {
      return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
  };

  XWindows();
  XWindows(const XWindows&) = delete;
  XWindows& operator=(const XWindows&) = delete;
  ~XWindows();

  // The window manager's client list (_NET_CLIENT_LIST): what a taskbar shows.
  std::vector<XWindow> ClientList() const;
  std::vector<XWindow> ClientsOf(int pid) const;
  // Any top-level window of the process, listed by the manager or not.
  std::vector<XWindow> WindowsOf(int pid) const;
  std::optional<XWindow> ClientTitled(int pid, const std::string& title) const;

  std::string Title(XWindow window) const;
  std::optional<int> Pid(XWindow window) const;
  // The client area in root coordinates.
  Rect ClientArea(XWindow window) const;
  // The outer corner of the frame the window manager put round it.
  Rect Frame(XWindow window) const;
  bool IsMapped(XWindow window) const;
  // What the screen shows in that area of root coordinates, whatever window
  // it belongs to; empty where the area is not on the screen.
  Pixels OnScreen(Rect area) const;
  // The size of the screen (the root window).
  Rect Screen() const;
  // Whether the pointer the screen shows now is the cursor theme's shape of
  // that name ("progress", "left_ptr"), or one of its frames for one that
  // moves. The X server keeps no names of shapes: their pictures are
  // compared.
  bool ShowsPointer(const std::string& shape) const;
  std::optional<XWindow> ActiveWindow() const;
  // The window on top of the stack among the manager's clients.
  std::optional<XWindow> TopClient() const;
  std::vector<std::string> States(XWindow window) const;
  // Sends the window manager a client message about the window, to the
  // root window as clients, pagers and taskbars do, with up to five 32-bit
  // items.
  void AskWindowManager(XWindow window, const char* message,
                        std::initializer_list<long> items) const;
  // Asks the window manager to close the window, as its close button does.
  void Close(XWindow window) const;
  // Asks the window manager to minimize the window, as a client does
  // (WM_CHANGE_STATE to IconicState).
  void Iconify(XWindow window) const;
  // Runs the main loop until the window manager has settled the window
  // after a map, a move or a change of state: the window is mapped, and
  // its place, its frame, its state and the active window have stayed as
  // they are for kSettledFor. In place of a fixed pause: it waits no longer
  // than the window manager takes, and it fails when nothing settles.
  [[nodiscard]] bool WaitUntilSettled(XWindow window,
                                      std::chrono::milliseconds timeout = kSettleTimeout) const;
  static constexpr std::chrono::milliseconds kSettledFor{150};
  static constexpr std::chrono::milliseconds kSettleTimeout{5000};

  // Runs the main loop until the window manager has handled every request
  // that reached the X server before (to map a window, to change a
  // window's state): it asks the manager for the frame extents of a window
  // of its own that is never mapped (_NET_REQUEST_FRAME_EXTENTS), which
  // takes no focus and no place in the stack, and waits for the answer;
  // openbox and mutter take their events in the order they came. Of
  // weston, which has no such request, it asks a change of that window's
  // state. A check that no window came ends on this, once the window's
  // owner has sent what it was to send.
  [[nodiscard]] bool WaitForManagerRoundTrip(
      std::chrono::milliseconds timeout = kSettleTimeout) const;
  // Runs the main loop until the program that owns the window has answered
  // a ping sent as the window manager sends one (_NET_WM_PING, which GDK
  // answers for every window it has, shown or not, as it reads its events),
  // then until the manager has caught up (WaitForManagerRoundTrip). What
  // the owner sent the X server before it read the ping, a map or a
  // withdraw it decided on, has been taken by the manager by then.
  [[nodiscard]] bool WaitForOwnerRoundTrip(
      XWindow window, std::chrono::milliseconds timeout = kSettleTimeout) const;

  // Runs the main loop until the process has a client window with that
  // title; gives up at once when the process has ended.
  [[nodiscard]] std::optional<XWindow> WaitForClient(int pid, const std::string& title,
                                                     std::chrono::milliseconds timeout) const;

  // A property's 32-bit items (Xlib hands them over as longs); type 0 takes
  // any type.
  std::vector<unsigned long> Property(XWindow window, const char* name, unsigned long type) const;

  Display* Connection() const { return display_.get(); }
  unsigned long Intern(const char* name) const;

 private:
  // Whether the window manager lists the hint or request in _NET_SUPPORTED.
  bool ManagerSupports(const char* name) const;
  // Sends the manager the message about a window of the test's own that is
  // never mapped, and runs the main loop until that window's property of
  // the answer is as `answered` says.
  [[nodiscard]] bool AskOfProbeWindow(
      const char* message, std::initializer_list<long> items, const char* answer,
      unsigned long answerType,
      const std::function<bool(const std::vector<unsigned long>&)>& answered,
      std::chrono::milliseconds timeout) const;
  // What WaitUntilSettled watches, as text to compare.
  std::string Snapshot(XWindow window) const;

  DisplayPtr display_;
};

}  // namespace testing_support
