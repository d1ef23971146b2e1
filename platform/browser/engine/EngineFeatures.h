#pragma once

#include <webkit2/webkit2.h>

#include <initializer_list>
#include <string_view>

namespace platform::engine_features {

// Turns on the engine's features of these names in the settings; returns
// how many of them the engine has.
int Enable(WebKitSettings* settings, std::initializer_list<std::string_view> names);

}  // namespace platform::engine_features
