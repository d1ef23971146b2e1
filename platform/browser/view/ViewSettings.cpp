#include "platform/browser/view/ViewSettings.h"

#include "platform/base/Warning.h"
#include "platform/browser/engine/EngineFeatures.h"
#include "platform/browser/engine/EngineGraphics.h"
#include "platform/browser/engine/HiddenPageThrottling.h"

#include <string_view>

namespace platform::view_settings {

namespace {

constexpr std::string_view kNavigationApi = "NavigationAPI";

}  // namespace

GObjectPtr<WebKitSettings> Create() {
  auto settings = AdoptGObject(webkit_settings_new());
  // Composited with GL where a GPU renders, painted on the CPU where GL
  // would be software (engine_graphics).
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   engine_graphics::AccelerationPolicy());
  // The engine's own rule, stated here because everything else depends on
  // it: a page opens a window only for a user's action, never by itself.
  webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
  // The window keeps its fitted size and place whatever a page asks: the
  // page's request for the full screen fails as the standard says it may.
  // (Answering the engine's "enter-fullscreen" instead leaves it halfway
  // into a full screen, and it crashes when the view goes.)
  webkit_settings_set_enable_fullscreen(settings.get(), FALSE);
  // getUserMedia, for the camera and microphone that the site's pages may
  // use once the user allows it; the engine asks us for each.
  webkit_settings_set_enable_media_stream(settings.get(), TRUE);
  hidden_page_throttling::Apply(settings.get());
  // The event that tells the program's web process extension where a
  // script of the site sends the top frame, so that the site's own flows
  // through other sites stay in the pane. Without it they are refused, as a
  // frame's are.
  if (engine_features::Enable(settings.get(), {kNavigationApi}) != 1) {
    Warn("this engine cannot tell the site's own navigations to other sites");
  }
  return settings;
}

}  // namespace platform::view_settings
