/*
 * Restores a view's zoom level from the user's settings on construction, then writes each later
 * change of the view's zoom-level property back under the same key.
 */
#include "platform/browser/commands/KeptZoom.h"

#include "platform/base/UserSettings.h"
#include "platform/browser/commands/PageZoom.h"
#include "platform/glib/CallbackGuard.h"

namespace platform {

namespace {

constexpr const char* kGroup = "zoom";

}  // namespace

KeptZoom::KeptZoom(WebKitWebView* view, UserSettings& settings, std::string name,
                   const std::string& formerName)
    : settings_(settings), name_(std::move(name)), handlers_(view) {
  if (!formerName.empty()) {
    // Has to come before the read below, which looks only under the new name.
    settings_.Rename(kGroup, formerName, name_);
  }
  if (const auto kept = settings_.Number(kGroup, name_)) {
    // A hand-edited file may hold anything; the zoom keys' range holds.
    webkit_web_view_set_zoom_level(view, page_zoom::Within(*kept));
  }
  // Connected only after the kept zoom is set, so that restoring it does not itself write to the
  // settings: a number that Within had to change is not replaced there until the zoom next
  // changes.
  handlers_.Connect("notify::zoom-level", G_CALLBACK(&KeptZoom::OnZoomChanged), this);
}

void KeptZoom::OnZoomChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  Guarded([&] {
    auto* kept = static_cast<KeptZoom*>(self);
    kept->settings_.SetNumber(kGroup, kept->name_, webkit_web_view_get_zoom_level(view));
  });
}

}  // namespace platform
