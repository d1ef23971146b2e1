#pragma once

#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit2.h>

namespace platform {

// How much memory a pane's web process may hold before the engine gives
// some back. Left to itself the engine measures against the machine's
// memory (up to 3 GB a process), so a live page's heap grows for many
// minutes before anything is collected; the panes show one page each and
// need far less.
namespace web_process_memory {

// A web context of the data manager whose web processes keep to the limit.
GObjectPtr<WebKitWebContext> CreateContext(WebKitWebsiteDataManager* manager);

}  // namespace web_process_memory

}  // namespace platform
