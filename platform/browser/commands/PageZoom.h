#pragma once

#include <webkit2/webkit2.h>

namespace platform {

// The zoom of a view's page, in steps of the usual browser zoom levels.
namespace page_zoom {

void In(WebKitWebView* view);
void Out(WebKitWebView* view);
void Reset(WebKitWebView* view);
// The level brought into the range of the steps.
double Within(double level);

}  // namespace page_zoom

}  // namespace platform
