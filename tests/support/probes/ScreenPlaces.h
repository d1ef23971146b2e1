#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace testing_support {

// Where things are on the screen, in root coordinates, for real input to
// reach them: the middle of a widget of any of the program's windows, and
// the middle of an element of a page.
std::pair<int, int> ScreenCentreOf(GtkWidget* widget);
// Nothing when the selector finds no element in the view's page.
std::optional<std::pair<int, int>> ScreenCentreOfElement(WebKitWebView* view,
                                                         const std::string& selector);

}  // namespace testing_support
