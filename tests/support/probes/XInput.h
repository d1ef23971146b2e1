#pragma once

#include "XOwners.h"

#include <chrono>

typedef struct _XDisplay Display;

namespace testing_support {

// GDK pairs presses of one button into double-clicks within the double-click
// time (400 ms) and into triple-clicks within twice that: clicks this far
// apart are single clicks, and a double-click after such a pause is one.
inline constexpr std::chrono::milliseconds kPastMultiClick{1000};

// Runs the main loop for kPastMultiClick: the next click is a click of its
// own, not the second of a double-click.
void PausePastMultiClick();

// Real input through the X server (the XTEST extension), on its own
// connection, as a user's mouse would give it.
class XInput {
 public:
  XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;
  ~XInput();

  void MoveTo(int rootX, int rootY);
  void Press(unsigned int button);
  void Release(unsigned int button);
  void Click(int rootX, int rootY, unsigned int button = 1);
  // Two clicks well inside the toolkit's double-click time.
  void DoubleClick(int rootX, int rootY, unsigned int button = 1);
  void Key(const char* keysym, unsigned int modifierKeysym = 0);
  // Turns the mouse's wheel over the point by that many notches, away from
  // the user (up) for a positive number, with the modifier key held.
  void Wheel(int rootX, int rootY, int notches, unsigned int modifierKeysym = 0);

  // X11's buttons of a mouse: the wheel's two ways, and the side buttons
  // that browsers take for back and forward.
  static constexpr unsigned int kWheelUp = 4;
  static constexpr unsigned int kWheelDown = 5;
  static constexpr unsigned int kBackButton = 8;
  static constexpr unsigned int kForwardButton = 9;

  Display* Connection() const { return display_.get(); }

 private:
  void Sync();

  DisplayPtr display_;
};

}  // namespace testing_support
