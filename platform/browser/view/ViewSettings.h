#pragma once

#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit2.h>

namespace platform::view_settings {

// The settings of every view of the program, panes and popups alike.
GObjectPtr<WebKitSettings> Create();

}  // namespace platform::view_settings
