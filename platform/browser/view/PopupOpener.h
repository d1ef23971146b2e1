#pragma once

#include <webkit2/webkit2.h>

namespace platform {

// Opens the windows that a view's pages may open: implemented by whatever
// owns them, so that a view and its popups need not know their owner.
class PopupOpener {
 public:
  // A new window for a page of opener, shown once its page is ready. Gives
  // its view to the engine. ofAnotherSite: the site's page opens it for a
  // page of another site, which is let through.
  virtual WebKitWebView* Open(WebKitWebView* opener, bool ofAnotherSite) = 0;

 protected:
  PopupOpener() = default;
  PopupOpener(const PopupOpener&) = default;
  PopupOpener& operator=(const PopupOpener&) = default;
  ~PopupOpener() = default;
};

}  // namespace platform
