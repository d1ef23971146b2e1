/*
 * Plays mouse and key gestures into the X server as faked XTEST events, over a connection opened
 * for this alone. MoveTo, Press and Release each send one event and end in Sync; Click,
 * DoubleClick and Wheel are built from them, so their button events arrive one by one. Key sends
 * its presses and releases together and syncs once at the end. Coordinates are the root window's,
 * not a widget's.
 */
#include "XInput.h"

#include "Wait.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

namespace testing_support {

void PausePastMultiClick() { Pump(kPastMultiClick); }

XInput::XInput() : display_(XOpenDisplay(nullptr)) {
  int event = 0, error = 0, major = 0, minor = 0;
  if (!display_) {
    throw std::runtime_error("Cannot open the X display for test input");
  }
  if (!XTestQueryExtension(display_.get(), &event, &error, &major, &minor)) {
    throw std::runtime_error("The X server has no XTEST extension");
  }
}

XInput::~XInput() = default;

void XInput::Sync() {
  XSync(display_.get(), False);
  // Let the server hand the event to the client before the next one, as a
  // hand on a mouse would.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void XInput::MoveTo(int rootX, int rootY) {
  XTestFakeMotionEvent(display_.get(), -1, rootX, rootY, CurrentTime);
  Sync();
}

void XInput::Press(unsigned int button) {
  XTestFakeButtonEvent(display_.get(), button, True, CurrentTime);
  Sync();
}

void XInput::Release(unsigned int button) {
  XTestFakeButtonEvent(display_.get(), button, False, CurrentTime);
  Sync();
}

void XInput::Click(int rootX, int rootY, unsigned int button) {
  MoveTo(rootX, rootY);
  Press(button);
  Release(button);
}

// The second press comes two Syncs after the first, so at least 40 ms later and normally far below
// GDK's 400 ms; the pointer stays put between them.
void XInput::DoubleClick(int rootX, int rootY, unsigned int button) {
  Click(rootX, rootY, button);
  Press(button);
  Release(button);
}

void XInput::Wheel(int rootX, int rootY, int notches, unsigned int modifierKeysym) {
  MoveTo(rootX, rootY);
  const KeyCode modifier =
      modifierKeysym != 0 ? XKeysymToKeycode(display_.get(), modifierKeysym) : 0;
  if (modifier != 0) {
    XTestFakeKeyEvent(display_.get(), modifier, True, CurrentTime);
  }
  // A count of -3 gives three press and release pairs of button 5; 0 sends none.
  const unsigned int button = notches > 0 ? kWheelUp : kWheelDown;
  for (int notch = 0; notch < std::abs(notches); ++notch) {
    Press(button);
    Release(button);
  }
  if (modifier != 0) {
    XTestFakeKeyEvent(display_.get(), modifier, False, CurrentTime);
  }
  Sync();
}

void XInput::Key(const char* keysym, unsigned int modifierKeysym) {
  const KeyCode key = XKeysymToKeycode(display_.get(), XStringToKeysym(keysym));
  const KeyCode modifier =
      modifierKeysym != 0 ? XKeysymToKeycode(display_.get(), modifierKeysym) : 0;
  // A keycode of 0 means that no modifier was asked for or that the keyboard has none for it; the
  // key then goes alone.
  if (modifier != 0) {
    XTestFakeKeyEvent(display_.get(), modifier, True, CurrentTime);
  }
  XTestFakeKeyEvent(display_.get(), key, True, CurrentTime);
  XTestFakeKeyEvent(display_.get(), key, False, CurrentTime);
  if (modifier != 0) {
    XTestFakeKeyEvent(display_.get(), modifier, False, CurrentTime);
  }
  Sync();
}

}  // namespace testing_support
