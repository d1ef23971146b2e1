#pragma once

#include <webkit2/webkit2.h>

namespace platform {

// Opens the windows that a view's pages may open: implemented by whatever
// owns them, so that a view and its popups need not know their owner.
class PopupOpener {
 public:
  // A new window for a page of opener, shown once its page is ready. Gives
  // its view to the engine.
  virtual WebKitWebView* Open(WebKitWebView* opener) = 0;

 protected:
  PopupOpener() = default;
  PopupOpener(const PopupOpener&) = default;
  PopupOpener& operator=(const PopupOpener&) = default;
  ~PopupOpener() = default;
};

}  // namespace platform
