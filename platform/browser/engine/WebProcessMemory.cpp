#include "platform/browser/engine/WebProcessMemory.h"

namespace platform::web_process_memory {

namespace {

using PressureSettingsPtr =
    CPtr<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free>;

// A live exchange page settles at about 100 MB in its web process. With the
// engine's own thresholds, above a third of the limit it gives back what it
// can spare (caches), above half also what the page holds that can be had
// again (garbage, compiled code), checking every half minute. At 250 MB a
// live page's heaps grew for half an hour of a trading day before they
// levelled off; at 160 MB they stay level from the first minutes, for no
// more CPU (bench/README.md, the hour's soak). No page is ever ended for
// its memory: there is no kill threshold.
constexpr guint kLimitMegabytes = 160;

}  // namespace

GObjectPtr<WebKitWebContext> CreateContext(WebKitWebsiteDataManager* manager) {
  const PressureSettingsPtr settings(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_memory_limit(settings.get(), kLimitMegabytes);
  return AdoptGObject(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                      "memory-pressure-settings", settings.get(), nullptr)));
}

}  // namespace platform::web_process_memory
