#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace platform::program_loads {

// A load of a view's top frame that the program itself asks for: its Home,
// the panes' first pages, its own failed and stopped pages. The engine asks
// about such a load in the same words as about one that a page's script
// starts; the mark tells them apart.
void Expect(WebKitWebView* view, const std::string& uri);

// Whether the program asked the view for a load of the address that has
// not come yet; then it is taken.
bool Take(WebKitWebView* view, const char* uri);

}  // namespace platform::program_loads
