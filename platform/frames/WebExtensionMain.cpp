// The entry of the program's web process extension: the engine loads it
// into every web process of the session and calls this before the process
// makes any page.
#include "platform/base/Warning.h"
#include "platform/frames/BarrierAnswers.h"
#include "platform/frames/ExtensionScripts.h"
#include "platform/frames/FrameGuard.h"
#include "platform/frames/TopLoads.h"

#include <cstdlib>
#include <memory>
#include <string>

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* data) {
  // Live as long as the web process.
  static std::unique_ptr<platform::ExtensionScripts> scripts;
  static std::unique_ptr<platform::FrameGuard> guard;
  static std::unique_ptr<platform::TopLoads> topLoads;
  static std::unique_ptr<platform::BarrierAnswers> barrierAnswers;
  const char* origin =
      data != nullptr && g_variant_is_of_type(const_cast<GVariant*>(data), G_VARIANT_TYPE_STRING)
          ? g_variant_get_string(const_cast<GVariant*>(data), nullptr)
          : "";
  try {
    scripts = std::make_unique<platform::ExtensionScripts>();
    guard = std::make_unique<platform::FrameGuard>(extension, origin, *scripts);
    topLoads = std::make_unique<platform::TopLoads>(extension);
    barrierAnswers = std::make_unique<platform::BarrierAnswers>(extension);
  } catch (const std::exception& error) {
    // Unguarded, a page of another site would have the site's powers: the
    // process ends instead, and its views show that their page stopped.
    platform::Warn(std::string("cannot start the frames' guard: ") + error.what());
    std::abort();
  }
}
