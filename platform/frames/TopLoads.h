#pragma once

#include <webkit2/webkit-web-extension.h>

namespace platform {

// Tells each page's view where its top frame's load goes, as it starts and
// as each redirect sends it on, whoever asked for it. The view is asked
// about every navigation of its frames without being told which frame
// navigates; this tells it which load is the top frame's, before the
// engine tells it that the load started. (The page's address is the one
// its top frame's load goes to, not an inner frame's.)
class TopLoads {
 public:
  explicit TopLoads(WebKitWebExtension* extension);
  TopLoads(const TopLoads&) = delete;
  TopLoads& operator=(const TopLoads&) = delete;

 private:
  static void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer self);
  static void OnAddressChanged(WebKitWebPage* page, GParamSpec*, gpointer self);

  WebKitWebExtension* extension_;
};

}  // namespace platform
