#include "platform/browser/commands/PageZoom.h"

#include <algorithm>
#include <array>

namespace platform::page_zoom {

namespace {

constexpr std::array kZoomLevels = {0.3,  0.5, 0.67, 0.8, 0.9, 1.0, 1.1,
                                    1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The level one step away from the current one; a level set elsewhere, off
// the steps, moves to the nearest step in that direction.
double NextZoomLevel(double current, bool larger) {
  constexpr double kSame = 0.001;
  if (larger) {
    const auto next = std::find_if(kZoomLevels.begin(), kZoomLevels.end(),
                                   [&](double level) { return level > current + kSame; });
    return next != kZoomLevels.end() ? *next : kZoomLevels.back();
  }
  const auto next = std::find_if(kZoomLevels.rbegin(), kZoomLevels.rend(),
                                 [&](double level) { return level < current - kSame; });
  return next != kZoomLevels.rend() ? *next : kZoomLevels.front();
}

}  // namespace

void In(WebKitWebView* view) {
  webkit_web_view_set_zoom_level(view, NextZoomLevel(webkit_web_view_get_zoom_level(view), true));
}

void Out(WebKitWebView* view) {
  webkit_web_view_set_zoom_level(view, NextZoomLevel(webkit_web_view_get_zoom_level(view), false));
}

void Reset(WebKitWebView* view) { webkit_web_view_set_zoom_level(view, 1.0); }

double Within(double level) {
  // NaN compares false both ways: it becomes no zoom.
  if (!(level >= kZoomLevels.front())) {
    return level < kZoomLevels.front() ? kZoomLevels.front() : 1.0;
  }
  return std::min(level, kZoomLevels.back());
}

}  // namespace platform::page_zoom
