#pragma once

#include <webkit2/webkit2.h>

namespace platform {

// The zoom of a view's page, in steps of the usual browser zoom levels.
class PageZoom {
 public:
  static void In(WebKitWebView* view);
  static void Out(WebKitWebView* view);
  static void Reset(WebKitWebView* view);
};

}  // namespace platform
