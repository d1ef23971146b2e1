/*
 * Matches the engine's own feature list against the wanted names, so a name the engine lacks is
 * passed over without an error.
 */
#include "platform/browser/engine/EngineFeatures.h"

#include "platform/glib/GLibPtr.h"

#include <algorithm>

namespace platform::engine_features {

int Enable(WebKitSettings* settings, std::initializer_list<std::string_view> names) {
  const CPtr<WebKitFeatureList, webkit_feature_list_unref> features(
      webkit_settings_get_all_features());
  int found = 0;
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    if (std::ranges::find(names, std::string_view(webkit_feature_get_identifier(feature))) !=
        names.end()) {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
      // Counts matched features, not names given: a repeated name adds one, an unknown one
      // nothing, so HiddenPageThrottling's two names with one known give 1.
      ++found;
    }
  }
  return found;
}

}  // namespace platform::engine_features
