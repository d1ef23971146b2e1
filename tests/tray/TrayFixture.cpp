/*
 * Drives the program's window through X requests and simulated input, and judges the outcome from
 * what the X server and the window manager report. The state checks combine the client list, the
 * mapped state, the active window and the stacking order, so that restored, withdrawn and
 * iconified can be told apart. The icon and the frame's buttons are found by walking the window
 * tree. Changes arrive asynchronously, so helpers that promise a finished state poll for it, while
 * Minimize() and ActivateFromTaskbar() leave the waiting to the caller. Helpers that return a
 * window throw when it does not get ready.
 */
#include "TrayFixture.h"

#include "XOwners.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <stdexcept>

namespace testing_support {

void TrayFixture::TearDown() {
  // CloseForeignWindow() takes the window out of foreign_, which is what ends this loop.
  while (!foreign_.empty()) {
    CloseForeignWindow(foreign_.back());
  }
}

XWindow TrayFixture::OpenForeignWindow() {
  Display* display = windows_.Connection();
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 300, 200, 400, 300,
                                            0, 0, WhitePixel(display, 0));
  XStoreName(display, window, "Another program");
  XMapWindow(display, window);
  // Recorded before the waits, so TearDown() still closes the window when one of them throws.
  foreign_.push_back(window);
  // Being active and being on top are separate states that may arrive in either order, so both are
  // awaited.
  if (!WaitUntil([&] { return windows_.ActiveWindow() == window && TopWindow() == window; }, 5s)) {
    throw std::runtime_error("The other program's window did not become active");
  }
  if (!windows_.WaitUntilSettled(window)) {
    throw std::runtime_error("The other program's window did not settle");
  }
  return window;
}

void TrayFixture::CloseForeignWindow(XWindow window) {
  XDestroyWindow(windows_.Connection(), window);
  // Sends the request and waits until the server has handled it, so the window is destroyed when
  // this returns.
  XSync(windows_.Connection(), False);
  std::erase(foreign_, window);
}

TrayFixture::Running TrayFixture::StartProgram() {
  Running running;
  running.process = StartCopy();
  running.window = WaitForWindow(*running.process);
  return running;
}

// Waits in two steps, for the window to exist and then for it to be restored, so the exception
// tells a program that showed nothing from one whose window stayed in the background.
XWindow TrayFixture::WaitForWindow(ProgramProcess& process) {
  const auto window = WaitForWindowOf(process);
  if (!window) {
    throw std::runtime_error("The program's window did not appear (" + process.Ending() +
                             "): " + process.StandardError());
  }
  if (!WaitUntil([&] { return IsRestored(*window); }, 5s)) {
    throw std::runtime_error("The program's window did not become active");
  }
  return *window;
}

void TrayFixture::MinimizeToTheTray(XWindow window, MinimizeRoute route) {
  Minimize(window, route);
  // A fatal assertion leaves just this function. A caller that must not go on wraps the call in
  // ASSERT_NO_FATAL_FAILURE.
  ASSERT_TRUE(WaitUntil([&] { return IsWithdrawn(window); }, 5s));
}

void TrayFixture::Minimize(XWindow window, MinimizeRoute route) {
  switch (route) {
    case MinimizeRoute::Request:
      windows_.Iconify(window);
      break;
    case MinimizeRoute::WindowMenu:
      // openbox's default key for the window menu; its "Iconify" entry is
      // chosen with its underlined letter.
      input_.Key("space", XK_Alt_L);
      // The menu needs time to open and take the keyboard, or the letter would go elsewhere.
      Pump(300ms);
      input_.Key("n");
      break;
    case MinimizeRoute::FrameButton:
      ClickIconifyButton(window);
      break;
  }
}

void TrayFixture::ClickIconifyButton(XWindow window) {
  Display* display = windows_.Connection();
  Window root = 0, frame = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // The window manager puts the client inside a window of its own, so the client's parent is taken
  // as the frame.
  if (!XQueryTree(display, window, &root, &frame, &children, &count)) {
    throw std::runtime_error("The window has no frame");
  }
  // The children are not used here, but Xlib allocated the list and it has to be released.
  const XPtr<Window> ownedChildren(children);
  const auto client = windows_.ClientArea(window);
  // openbox's title bar layout here is "NLIMC": icon, label, iconify,
  // maximize, close. Its buttons are the small square windows in the title
  // bar; iconify is the third from the right.
  std::vector<XWindows::Rect> buttons;
  for (XWindow part : Descendants(frame)) {
    const auto area = windows_.ClientArea(part);
    // The part must lie wholly above the client. With the client at y = 100, a part at y = 80 and
    // 18 high ends at 98 and counts; one that reaches 101 does not.
    const bool inTitleBar = area.y < client.y && area.y + area.height <= client.y;
    if (windows_.IsMapped(part) && area.width == area.height && area.width >= 6 && inTitleBar) {
      buttons.push_back(area);
    }
  }
  // XQueryTree lists windows in stacking order, which says nothing about their place from left to
  // right.
  std::sort(buttons.begin(), buttons.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  if (buttons.size() < 3) {
    throw std::runtime_error("The window's frame has no iconify button");
  }
  // With icon, iconify, maximize and close found, index 4 - 3 = 1 is iconify. Counting from the
  // right gives the same button if the icon at the left is not among them.
  const auto button = buttons[buttons.size() - 3];
  input_.Click(button.x + button.width / 2, button.y + button.height / 2);
}

void TrayFixture::ActivateFromTaskbar(XWindow window) {
  // 2: the request comes from a pager or taskbar, on the user's behalf.
  windows_.AskWindowManager(window, "_NET_ACTIVE_WINDOW", {2, CurrentTime});
}

bool TrayFixture::IsListed(XWindow window) const {
  const auto clients = windows_.ClientList();
  return std::find(clients.begin(), clients.end(), window) != clients.end();
}

// The stacking list runs from bottom to top, so it is searched from its end. A window without a
// type property counts as an ordinary one, and the result is empty when there are just docks or no
// windows.
std::optional<XWindow> TrayFixture::TopWindow() const {
  Display* display = windows_.Connection();
  const auto stack = Longs(DefaultRootWindow(display), "_NET_CLIENT_LIST_STACKING");
  const unsigned long dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
  for (auto window = stack.rbegin(); window != stack.rend(); ++window) {
    const auto types = Longs(*window, "_NET_WM_WINDOW_TYPE");
    if (std::find(types.begin(), types.end(), dock) == types.end()) {
      return *window;
    }
  }
  return std::nullopt;
}

bool TrayFixture::IsRestored(XWindow window) const {
  return IsListed(window) && windows_.IsMapped(window) && windows_.ActiveWindow() == window &&
         TopWindow() == window;
}

bool TrayFixture::IsWithdrawn(XWindow window) const {
  // An iconified window is unmapped too; being off the client list is what sets this state apart.
  return !IsListed(window) && !windows_.IsMapped(window);
}

bool TrayFixture::IsIconified(XWindow window) const {
  const auto states = windows_.States(window);
  return IsListed(window) && !windows_.IsMapped(window) &&
         std::find(states.begin(), states.end(), "_NET_WM_STATE_HIDDEN") != states.end();
}

bool TrayFixture::IsUp(XWindow window) const {
  const auto states = windows_.States(window);
  return IsListed(window) && windows_.IsMapped(window) &&
         std::find(states.begin(), states.end(), "_NET_WM_STATE_HIDDEN") == states.end();
}

void TrayFixture::DoubleClickIcon(int pid, XWindow window) {
  const auto icon = DockedIcon(pid);
  ASSERT_TRUE(icon.has_value()) << "no icon in the tray";
  const auto [x, y] = CentreOf(*icon);
  input_.DoubleClick(x, y);
  // Waits for the window to be mapped and no more; whether it is also active and on top is for the
  // caller to check with IsRestored().
  ASSERT_TRUE(WaitUntil([&] { return windows_.IsMapped(window); }, 5s)) << "the window stayed away";
}

// Walks the tree with an explicit stack and returns the windows below the given one, without that
// window itself. Where a query fails, as when a window vanishes during the walk, its children are
// left out and the walk goes on.
std::vector<XWindow> TrayFixture::Descendants(XWindow window) const {
  std::vector<XWindow> found;
  std::vector<XWindow> pending{window};
  while (!pending.empty()) {
    const XWindow next = pending.back();
    pending.pop_back();
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(windows_.Connection(), next, &root, &parent, &children, &count)) {
      const XPtr<Window> ownedChildren(children);
      found.insert(found.end(), children, children + count);
      pending.insert(pending.end(), children, children + count);
    }
  }
  return found;
}

bool TrayFixture::HasProperty(XWindow window, const char* name) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const Atom atom = XInternAtom(windows_.Connection(), name, False);
  // Asks for zero length, so no content is transferred; the type alone answers, as it comes back
  // None when the property does not exist.
  if (XGetWindowProperty(windows_.Connection(), window, atom, 0, 0, False, AnyPropertyType, &type,
                         &format, &count, &after, &data) != Success) {
    return false;
  }
  const XPtr<unsigned char> ownedData(data);
  return type != None;
}

std::vector<unsigned long> TrayFixture::Longs(XWindow window, const char* name) const {
  // Accepts any property type, so the same call reads window lists and atom lists.
  return windows_.Property(window, name, AnyPropertyType);
}

std::optional<XWindow> TrayFixture::DockedIcon(int pid) const {
  Display* display = windows_.Connection();
  for (XWindow window : Descendants(DefaultRootWindow(display))) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // The tree query stands last, so it allocates a child list just for windows that passed the
    // other checks, and the owner below then releases it.
    if (windows_.Pid(window) != pid || !HasProperty(window, "_XEMBED_INFO") ||
        !XQueryTree(display, window, &root, &parent, &children, &count)) {
      continue;
    }
    const XPtr<Window> ownedChildren(children);
    // An icon waiting for a tray can sit directly on the root window; a parent other than the root
    // is taken as the sign of docking.
    if (parent != root && windows_.IsMapped(window)) {
      return window;
    }
  }
  return std::nullopt;
}

std::pair<int, int> TrayFixture::CentreOf(XWindow window) const {
  const auto area = windows_.ClientArea(window);
  return {area.x + area.width / 2, area.y + area.height / 2};
}

std::set<XWindow> TrayFixture::MappedWindows(int pid) const {
  std::set<XWindow> mapped;
  // Searches the whole tree because a managed window sits inside its frame, while pop-ups are
  // children of the root.
  for (XWindow window : Descendants(DefaultRootWindow(windows_.Connection()))) {
    if (windows_.Pid(window) == pid && windows_.IsMapped(window)) {
      mapped.insert(window);
    }
  }
  return mapped;
}

}  // namespace testing_support
