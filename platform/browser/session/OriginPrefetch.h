#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace platform {

// Looks up the service's host name as soon as the session exists, in the
// network process, while the window and the first web process are still
// being made: the panes' first requests then find its address in the
// engine's cache instead of waiting a round trip to the name server.
//
// The engine offers no more than that to a program: it opens connections
// ahead only for what a page itself announces (<link rel=preconnect>).
namespace origin_prefetch {

void Start(WebKitWebContext* context, const std::string& origin);

}  // namespace origin_prefetch

}  // namespace platform
