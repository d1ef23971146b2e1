#pragma once

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace platform {

// What a key of the program's windows asks for. The main window steers its
// main pane with the first four, and zooms and finds in the pane that has
// the focus, and prints its page; a popup does the same with its own page.
enum class PageCommand { Back, Forward, Home, Reload, ZoomIn, ZoomOut, ResetZoom, Find, Print };

// The keys, in one place for every window, and what each does to a page.
namespace page_commands {

// Nothing for a key that is no shortcut.
std::optional<PageCommand> CommandOf(const GdkEventKey* event);
// The first key of the command as the desktop writes keys ("Alt+Left").
std::string KeyOf(PageCommand command);

// Runs the command on the view's page. A view has no home page, no find
// bar and no printing of its own: Home, Find and Print are left to the
// view's owner, and false says so.
bool Run(WebKitWebView* view, PageCommand command);

}  // namespace page_commands

}  // namespace platform
