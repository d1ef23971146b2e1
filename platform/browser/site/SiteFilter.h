#pragma once

#include "platform/browser/site/Site.h"
#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>

namespace platform {

// The engine's content filter that lets the top frame of a view load only
// documents of the service's site. When the engine asks whether to follow
// a navigation, it does not say whether the top frame or an inner frame
// navigates; this filter knows, inside the engine, before any request
// leaves. A top frame's document of another site fails to load with
// kBlockedCode, and the view stays on its page.
class SiteFilter {
 public:
  // Compiles the filter into folder, which is made where needed; waits a few
  // seconds at most for the engine.
  SiteFilter(const Site& site, const std::filesystem::path& folder);
  SiteFilter(const SiteFilter&) = delete;
  SiteFilter& operator=(const SiteFilter&) = delete;

  // nullptr when the engine could not make the filter.
  WebKitUserContentFilter* Filter() const { return filter_.get(); }

  // The rules, in the engine's content-blocker format.
  static std::string Rules(const Site& site);

  // The code in WEBKIT_POLICY_ERROR of a load the filter blocked; WebKit's
  // headers give it no name.
  static constexpr int kBlockedCode = 104;

 private:
  using FilterPtr = CPtr<WebKitUserContentFilter, webkit_user_content_filter_unref>;
  struct Answer {
    FilterPtr filter;
    std::string failure;
    bool done = false;
  };

  // Returns why there is no filter, if there is none.
  std::string Compile(const Site& site, const std::filesystem::path& folder);
  static void OnSaved(GObject* store, GAsyncResult* result, gpointer data);

  FilterPtr filter_;
};

}  // namespace platform
