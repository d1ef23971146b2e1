/*
 * Reads the state of top-level windows from the X server and sends requests about them to the
 * window manager. Most queries go through Property, which turns a missing property or a vanished
 * window into an empty list, so callers see "nothing" and not an error. Requests leave through
 * AskWindowManager and are answered later, if at all. The waiting methods therefore poll those
 * same queries inside WaitUntil, or send a message whose answer shows that earlier ones were
 * handled. The list of lenient connections and the saved error handler are shared by all instances
 * in the process.
 */
#include "XWindows.h"

#include "Processes.h"
#include "Wait.h"

#include <X11/Xatom.h>
#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

namespace {

// Windows come and go while the tests walk them: a copy of the program
// closing, pop-ups, the engine's own windows. A window gone between listing
// it and reading it is no failure of the test, but Xlib's default handler
// would end the whole test process for it and leave its tray host behind.
// Errors on other connections (the toolkit's, in tests that run it) go to
// the handler that was there before.
std::vector<Display*> lenientDisplays;
// Set by the constructor when it first replaces another handler; null until then.
XErrorHandler previousHandler = nullptr;

// Xlib keeps one error handler for the whole process, so the connection is what tells a test's own
// query from another library's request. Xlib ignores the returned value; returning at all is what
// lets the process go on.
int IgnoreErrorsOfVanishedWindows(Display* display, XErrorEvent* error) {
  if (std::ranges::find(lenientDisplays, display) != lenientDisplays.end()) {
    return 0;
  }
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

XWindows::XWindows() : display_(XOpenDisplay(nullptr)) {
  if (!display_) {
    throw std::runtime_error("Cannot open the X display to look at windows");
  }
  // Listed before the first query is sent, so that no error on this connection can reach the
  // earlier handler.
  lenientDisplays.push_back(display_.get());
  const XErrorHandler current = XSetErrorHandler(IgnoreErrorsOfVanishedWindows);
  // A second instance gets this very handler back from XSetErrorHandler. Saving it as the previous
  // one would make it call itself without end on an error from another connection.
  if (current != IgnoreErrorsOfVanishedWindows) {
    previousHandler = current;
  }
}

// Runs before display_ is destroyed, so the list holds no pointer to a closed connection, whose
// address a later one might reuse. The handler itself stays installed and passes on the errors of
// unlisted connections.
XWindows::~XWindows() { std::erase(lenientDisplays, display_.get()); }

unsigned long XWindows::Intern(const char* name) const {
  return XInternAtom(display_.get(), name, False);
}

// Empty for a property that is absent, of another type, or not in 32-bit format. The length of
// 4096 counts 32-bit units, so items past the 4096th are left out.
std::vector<unsigned long> XWindows::Property(Window window, const char* name,
                                              unsigned long type) const {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  XSync(display_.get(), False);
  const bool read = XGetWindowProperty(display_.get(), window, Intern(name), 0, 4096, False, type,
                                       &actualType, &format, &count, &after, &data) == Success;
  // Takes the buffer before the format is checked, so one that is then turned down has an owner
  // too.
  const XPtr<unsigned char> owned(data);
  if (read && owned && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(owned.get());
    values.assign(longs, longs + count);
  }
  return values;
}

std::vector<Window> XWindows::ClientList() const {
  const auto values = Property(DefaultRootWindow(display_.get()), "_NET_CLIENT_LIST", XA_WINDOW);
  return {values.begin(), values.end()};
}

std::optional<int> XWindows::Pid(Window window) const {
  const auto values = Property(window, "_NET_WM_PID", XA_CARDINAL);
  if (values.empty()) {
    return std::nullopt;
  }
  return static_cast<int>(values.front());
}

// Keeps the order of the manager's list. A window that states no _NET_WM_PID belongs to no process
// here, as an empty optional equals no number.
std::vector<Window> XWindows::ClientsOf(int pid) const {
  std::vector<Window> result;
  for (Window window : ClientList()) {
    if (Pid(window) == pid) {
      result.push_back(window);
    }
  }
  return result;
}

// Goes by the window tree instead of the manager's list, and so also finds pop-ups and windows
// that were never mapped. It looks two levels down from the root and no deeper.
std::vector<Window> XWindows::WindowsOf(int pid) const {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> result;
  XSync(display_.get(), False);
  if (!XQueryTree(display_.get(), DefaultRootWindow(display_.get()), &root, &parent, &children,
                  &count)) {
    return result;
  }
  // Top-level client windows sit either on the root or inside a frame.
  const XPtr<Window> topLevel(children);
  std::vector<Window> candidates(children, children + count);
  // Walks a copy because the loop appends to candidates, which could move the elements under a
  // running iterator. The copy also keeps the search from descending into the windows just added.
  for (Window frame : std::vector<Window>(candidates)) {
    if (XQueryTree(display_.get(), frame, &root, &parent, &children, &count)) {
      const XPtr<Window> inside(children);
      candidates.insert(candidates.end(), children, children + count);
    }
  }
  for (Window window : candidates) {
    if (Pid(window) == pid) {
      result.push_back(window);
    }
  }
  return result;
}

// Empty when the window is gone or has no _NET_WM_NAME of type UTF8_STRING; the older WM_NAME is
// not consulted. The property holds single bytes, so count is a length in bytes, and 1024 units of
// 32 bits limit it to 4096.
std::string XWindows::Title(Window window) const {
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string title;
  const bool read = XGetWindowProperty(display_.get(), window, Intern("_NET_WM_NAME"), 0, 1024,
                                       False, Intern("UTF8_STRING"), &actualType, &format, &count,
                                       &after, &data) == Success;
  const XPtr<unsigned char> owned(data);
  if (read && owned) {
    title.assign(reinterpret_cast<const char*>(owned.get()), count);
  }
  return title;
}

// The title must match exactly; of several such windows, the first in the client list is taken.
std::optional<XWindow> XWindows::ClientTitled(int pid, const std::string& title) const {
  for (Window window : ClientsOf(pid)) {
    if (Title(window) == title) {
      return window;
    }
  }
  return std::nullopt;
}

// All zeros when the window is gone.
XWindows::Rect XWindows::ClientArea(Window window) const {
  XWindowAttributes attributes{};
  Window child = 0;
  Rect rect;
  XSync(display_.get(), False);
  if (XGetWindowAttributes(display_.get(), window, &attributes)) {
    // The attributes give a position relative to the parent, which is the frame once a manager has
    // put one round the window, so the window's own corner is translated to the root.
    XTranslateCoordinates(display_.get(), window, DefaultRootWindow(display_.get()), 0, 0, &rect.x,
                          &rect.y, &child);
    rect.width = attributes.width;
    rect.height = attributes.height;
  }
  return rect;
}

XWindows::Rect XWindows::Frame(Window window) const {
  Rect rect = ClientArea(window);
  // The property's order is left, right, top, bottom. With a client area of 400x300 at 105,130 and
  // extents 5, 5, 30, 5, the frame is 410x335 at 100,100. Without the property, the result is the
  // client area itself.
  const auto extents = Property(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (extents.size() == 4) {
    const int left = static_cast<int>(extents[0]), right = static_cast<int>(extents[1]);
    const int top = static_cast<int>(extents[2]), bottom = static_cast<int>(extents[3]);
    rect = {rect.x - left, rect.y - top, rect.width + left + right, rect.height + top + bottom};
  }
  return rect;
}

bool XWindows::ShowsPointer(const std::string& shape) const {
  using Shown = std::unique_ptr<XFixesCursorImage, decltype(&XFree)>;
  using Frames = std::unique_ptr<XcursorImages, decltype(&XcursorImagesDestroy)>;
  Display* display = display_.get();
  const Shown shown(XFixesGetCursorImage(display), &XFree);
  // The size the toolkit loads its shapes at, with no size set for it.
  const Frames frames(XcursorLibraryLoadImages(shape.c_str(), XcursorGetTheme(display),
                                               XcursorGetDefaultSize(display)),
                      &XcursorImagesDestroy);
  // A theme that has no picture of that name counts as not shown.
  if (!shown || !frames) {
    return false;
  }
  // Compares size and hot spot first: equal sizes are what allow one index to run through both
  // pixel arrays, and two shapes may differ in their hot spot alone.
  const auto same = [&](const XcursorImage& frame) {
    if (frame.width != shown->width || frame.height != shown->height || frame.xhot != shown->xhot ||
        frame.yhot != shown->yhot) {
      return false;
    }
    for (std::size_t i = 0; i < std::size_t{frame.width} * frame.height; ++i) {
      // XFixes hands each 32-bit pixel over in a long.
      if (static_cast<XcursorPixel>(shown->pixels[i]) != frame.pixels[i]) {
        return false;
      }
    }
    return true;
  };
  // An animated shape has several images, and the screen may be showing any of them at this
  // moment.
  return std::any_of(frames->images, frames->images + frames->nimage,
                     [&](const XcursorImage* frame) { return same(*frame); });
}

XWindows::Rect XWindows::Screen() const {
  Display* display = display_.get();
  return {0, 0, DisplayWidth(display, DefaultScreen(display)),
          DisplayHeight(display, DefaultScreen(display))};
}

XWindows::Pixels XWindows::OnScreen(Rect area) const {
  const Rect screen = Screen();
  Pixels pixels;
  // XGetImage fails with an error for an area that reaches outside the root window, so such an
  // area is turned away here, as is an empty one.
  if (area.x < 0 || area.y < 0 || area.width <= 0 || area.height <= 0 ||
      area.x + area.width > screen.width || area.y + area.height > screen.height) {
    return pixels;
  }
  XSync(display_.get(), False);
  XImage* image = XGetImage(display_.get(), DefaultRootWindow(display_.get()), area.x, area.y,
                            area.width, area.height, AllPlanes, ZPixmap);
  if (image == nullptr) {
    return pixels;
  }
  pixels.width = area.width;
  pixels.height = area.height;
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Takes the pixel as 0xRRGGBB: 0x3366cc is stored as the bytes 0x33, 0x66, 0xcc, the order
      // that At counts on.
      for (const int shift : {16, 8, 0}) {
        pixels.rgb.push_back(static_cast<unsigned char>((pixel >> shift) & 0xff));
      }
    }
  }
  XDestroyImage(image);  // A macro: no owner can take it.
  return pixels;
}

// IsViewable asks that all the ancestors be mapped too, so a window inside a hidden frame counts
// as not mapped.
bool XWindows::IsMapped(Window window) const {
  XWindowAttributes attributes{};
  XSync(display_.get(), False);
  return XGetWindowAttributes(display_.get(), window, &attributes) &&
         attributes.map_state == IsViewable;
}

std::optional<XWindow> XWindows::ActiveWindow() const {
  const auto values = Property(DefaultRootWindow(display_.get()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  // Managers write window 0 when nothing is active.
  if (values.empty() || values.front() == 0) {
    return std::nullopt;
  }
  return static_cast<Window>(values.front());
}

std::optional<XWindow> XWindows::TopClient() const {
  const auto values =
      Property(DefaultRootWindow(display_.get()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
  if (values.empty()) {
    return std::nullopt;
  }
  // The stacking list runs from bottom to top, so its last entry is the topmost.
  return static_cast<Window>(values.back());
}

std::vector<std::string> XWindows::States(Window window) const {
  std::vector<std::string> names;
  for (unsigned long atom : Property(window, "_NET_WM_STATE", XA_ATOM)) {
    const XPtr<char> name(XGetAtomName(display_.get(), static_cast<Atom>(atom)));
    if (name) {
      names.emplace_back(name.get());
    }
  }
  return names;
}

// Returns once the server has the message, not once the manager has acted on it; callers that need
// the effect must wait for it.
void XWindows::AskWindowManager(XWindow window, const char* message,
                                std::initializer_list<long> items) const {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = Intern(message);
  event.xclient.format = 32;
  // Checked before the copy, since data.l has room for five. Items not given stay 0 from the
  // event's initialization.
  if (items.size() > std::size(event.xclient.data.l)) {
    throw std::invalid_argument(std::string("Too many items for ") + message);
  }
  std::copy(items.begin(), items.end(), event.xclient.data.l);
  // These masks on the root deliver the event to the window manager, which is the client that
  // selects SubstructureRedirect there.
  XSendEvent(display_.get(), DefaultRootWindow(display_.get()), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display_.get(), False);
}

void XWindows::Iconify(XWindow window) const {
  AskWindowManager(window, "WM_CHANGE_STATE", {IconicState});
}

void XWindows::Close(XWindow window) const {
  // Sent on behalf of a pager or taskbar (2).
  AskWindowManager(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
}

// Joins the mapped flag, both rectangles, the states and the active window, such as "1 105 130 400
// 300 100 100 410 335 _NET_WM_STATE_FOCUSED 4194307". The active window is there so that a change
// of focus also counts as movement; it is 0 for none.
std::string XWindows::Snapshot(XWindow window) const {
  const Rect client = ClientArea(window), frame = Frame(window);
  std::string text = std::to_string(IsMapped(window));
  for (const int value : {client.x, client.y, client.width, client.height, frame.x, frame.y,
                          frame.width, frame.height}) {
    text += " " + std::to_string(value);
  }
  for (const auto& state : States(window)) {
    text += " " + state;
  }
  return text + " " + std::to_string(ActiveWindow().value_or(0));
}

bool XWindows::WaitUntilSettled(XWindow window, std::chrono::milliseconds timeout) const {
  std::string last;
  auto since = std::chrono::steady_clock::now();
  return WaitUntil(
      [&] {
        const auto now = std::chrono::steady_clock::now();
        std::string snapshot = Snapshot(window);
        // The first snapshot always differs from the empty string, so the quiet time starts with
        // the first look and success takes at least kSettledFor. Each later change starts it
        // again.
        if (snapshot != last) {
          last = std::move(snapshot);
          since = now;
        }
        // A window that stays hidden has a steady snapshot too, so being mapped is asked for
        // separately.
        return IsMapped(window) && now - since >= kSettledFor;
      },
      timeout);
}

bool XWindows::ManagerSupports(const char* name) const {
  const auto supported = Property(DefaultRootWindow(display_.get()), "_NET_SUPPORTED", XA_ATOM);
  return std::ranges::find(supported, Intern(name)) != supported.end();
}

// Makes a new window for each question, so an answer to an earlier one can't be taken for this
// one's. The window is destroyed after a timeout as well.
bool XWindows::AskOfProbeWindow(
    const char* message, std::initializer_list<long> items, const char* answer,
    unsigned long answerType,
    const std::function<bool(const std::vector<unsigned long>&)>& answered,
    std::chrono::milliseconds timeout) const {
  Display* display = display_.get();
  const Window probe =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
  AskWindowManager(probe, message, items);
  const bool done =
      WaitUntil([&] { return answered(Property(probe, answer, answerType)); }, timeout);
  XDestroyWindow(display, probe);
  XSync(display, False);
  return done;
}

bool XWindows::WaitForManagerRoundTrip(std::chrono::milliseconds timeout) const {
  if (ManagerSupports("_NET_REQUEST_FRAME_EXTENTS")) {
    return AskOfProbeWindow(
        "_NET_REQUEST_FRAME_EXTENTS", {}, "_NET_FRAME_EXTENTS", XA_CARDINAL,
        [](const std::vector<unsigned long>& extents) { return extents.size() == 4; }, timeout);
  }
  // Weston's X window manager answers no request of frame extents, but
  // writes the _NET_WM_STATE of any window it knows of, mapped or not, as
  // it takes a request to change it. A new size the shell gave a window (a
  // maximize) goes out from an idle callback, once the events read with the
  // request are handled and before more are read: a second answer comes
  // after it.
  const auto vertical = static_cast<long>(Intern("_NET_WM_STATE_MAXIMIZED_VERT"));
  // Looks for the one state asked for and lets the manager list others beside it.
  const auto stateAnswered = [&](const std::vector<unsigned long>& states) {
    return std::ranges::find(states, static_cast<unsigned long>(vertical)) != states.end();
  };
  // Each round has the full timeout, so this path can take up to about twice the time given.
  for (int round = 0; round < 2; ++round) {
    // Added (1), with no second state, from an ordinary client (1).
    if (!AskOfProbeWindow("_NET_WM_STATE", {1, vertical, 0, 1}, "_NET_WM_STATE", XA_ATOM,
                          stateAnswered, timeout)) {
      return false;
    }
  }
  return true;
}

bool XWindows::WaitForOwnerRoundTrip(XWindow window, std::chrono::milliseconds timeout) const {
  // A connection of its own, whose events are only the answer's.
  const DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) {
    throw std::runtime_error("Cannot open the X display to ping a window's owner");
  }
  const Window root = DefaultRootWindow(display.get());
  // Selected before the ping goes out, so that a quick answer isn't missed: the owner sends it to
  // the root window.
  XSelectInput(display.get(), root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display.get(), "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display.get(), "_NET_WM_PING", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = CurrentTime;
  event.xclient.data.l[2] = static_cast<long>(window);
  // With no event mask, the server delivers the message to the client that created the window.
  XSendEvent(display.get(), window, False, NoEventMask, &event);
  XSync(display.get(), False);
  const bool answered = WaitUntil(
      [&] {
        XEvent answer{};
        // XPending keeps XNextEvent from blocking, which would stop the main loop. The selection
        // on the root also brings notices of windows created, mapped or moved, so each event is
        // checked and the others are dropped.
        while (XPending(display.get()) > 0) {
          XNextEvent(display.get(), &answer);
          // An answer has the root in its window field, so the pinged window is recognized by the
          // third data item.
          if (answer.type == ClientMessage && answer.xclient.message_type == protocols &&
              static_cast<Atom>(answer.xclient.data.l[0]) == ping &&
              static_cast<Window>(answer.xclient.data.l[2]) == window) {
            return true;
          }
        }
        return false;
      },
      timeout);
  // The manager is asked only after the owner has answered; the other order would miss what the
  // owner sent in between. Each wait has a timeout of its own.
  return answered && WaitForManagerRoundTrip(timeout);
}

std::optional<XWindow> XWindows::WaitForClient(int pid, const std::string& title,
                                               std::chrono::milliseconds timeout) const {
  std::optional<XWindow> window;
  // A process that has ended shows no window any more: no use waiting.
  if (!WaitUntil([&] { return (window = ClientTitled(pid, title)).has_value() || !IsAlive(pid); },
                 timeout)) {
    return std::nullopt;
  }
  return window;
}

}  // namespace testing_support
