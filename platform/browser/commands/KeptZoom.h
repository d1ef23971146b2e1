#pragma once

#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

#include <string>

namespace platform {

class UserSettings;

// A view's zoom, kept in the user's settings under a key that says whose it
// is ("main-pane"): the view starts at the zoom it had when the program
// last ended, and each change (the zoom keys, Ctrl+0 for none) is kept at
// once, as the user set it.
class KeptZoom {
 public:
  // formerName: the key an earlier version kept this zoom under, read when
  // the file has none under the name, and then left out of it.
  KeptZoom(WebKitWebView* view, UserSettings& settings, std::string name,
           const std::string& formerName = "");
  KeptZoom(const KeptZoom&) = delete;
  KeptZoom& operator=(const KeptZoom&) = delete;

 private:
  static void OnZoomChanged(WebKitWebView* view, GParamSpec*, gpointer self);

  UserSettings& settings_;
  std::string name_;
  SignalHandlers handlers_;
};

}  // namespace platform
