#pragma once

typedef struct _XDisplay Display;

namespace testing_support {

// An X window id, as Xlib's XWindow (kept apart from Xlib's macros).
using XWindow = unsigned long;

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

  Display* Connection() const { return display_; }

 private:
  void Sync();

  Display* display_;
};

}  // namespace testing_support
