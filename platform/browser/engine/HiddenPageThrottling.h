#pragma once

#include <webkit2/webkit2.h>

namespace platform {

// How the engine slows a page that nobody sees: a pane whose window is in
// the tray keeps its timers, but they fire further and further apart the
// longer it stays hidden, as browsers do for a background tab. Data that
// arrives (a socket's message, a fetch's answer) is handled at once, and the
// timers run as usual again the moment the window comes back.
namespace hidden_page_throttling {

void Apply(WebKitSettings* settings);

}  // namespace hidden_page_throttling

}  // namespace platform
