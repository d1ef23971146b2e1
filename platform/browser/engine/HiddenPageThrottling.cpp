#include "platform/browser/engine/HiddenPageThrottling.h"

#include "platform/base/Warning.h"
#include "platform/browser/engine/EngineFeatures.h"

#include <string_view>

namespace platform::hidden_page_throttling {

namespace {

// The engine's own default aligns a hidden page's timers to one second: a
// live page that redraws 20 times a second then still costs about 2.5 % of
// what it costs shown. Letting the alignment grow with the time hidden, up
// to the engine's own limit, is what its makers built for a background page
// to stay near 1 %.
constexpr std::string_view kIncreasingAlignment = "HiddenPageDOMTimerThrottlingAutoIncreases";
constexpr std::string_view kAlignment = "HiddenPageDOMTimerThrottling";

}  // namespace

void Apply(WebKitSettings* settings) {
  if (engine_features::Enable(settings, {kIncreasingAlignment, kAlignment}) != 2) {
    // Only the cost in the tray depends on it: the pages work as before.
    Warn("this engine cannot slow the timers of a page in the tray");
  }
}

}  // namespace platform::hidden_page_throttling
