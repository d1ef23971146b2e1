#include "PanePixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

namespace testing_support {

namespace {

constexpr int kWidth = 513;
constexpr int kHeight = 649;
constexpr int kMainTop = 32;
constexpr int kLowerTop = 513;  // Below the row the panes share.

// XDestroyImage is a macro: it has no address to hand to a unique_ptr.
struct ImageDestroy {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

bool Near(unsigned long value, unsigned long wanted) {
  return value + 12 >= wanted && value <= wanted + 12;
}

}  // namespace

PanePixels PanePixels::Of(const XWindows& windows, XWindow window) {
  PanePixels counts;
  std::unique_ptr<XImage, ImageDestroy> image(
      XGetImage(windows.Connection(), window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap));
  if (!image) {
    return counts;  // The window went or is not viewable: nothing painted.
  }
  for (int y = kMainTop; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      const unsigned long red = (pixel >> 16) & 0xff;
      const unsigned long green = (pixel >> 8) & 0xff;
      const unsigned long blue = pixel & 0xff;
      if (y < kLowerTop - 1 && Near(red, 0x45) && Near(green, 0x86) && Near(blue, 0xe2)) {
        ++counts.mainHeader;
      } else if (y >= kLowerTop && red < 160 && green < 160 && blue < 160) {
        ++counts.lowerText;
      }
    }
  }
  return counts;
}

}  // namespace testing_support
