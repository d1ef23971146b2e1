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

  Display* Connection() const { return display_.get(); }

 private:
  void Sync();

  DisplayPtr display_;
};

}  // namespace testing_support
