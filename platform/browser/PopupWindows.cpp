/*
 * Owns the popups in one list: Open appends a window, Close hides it and leaves Forget to erase it
 * from an idle callback.
 */
#include "platform/browser/PopupWindows.h"

#include <glibmm/main.h>

#include <algorithm>

namespace platform {

WebKitWebView* PopupWindows::Open(WebKitWebView* opener) {
  windows_.push_back(std::make_unique<PopupWindow>(opener, *this));
  return windows_.back()->View();
}

void PopupWindows::Close(PopupWindow& popup) {
  popup.hide();
  // As this class is sigc::trackable, the idle call does nothing if the list is gone first.
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &PopupWindows::Forget), &popup));
}

void PopupWindows::TuckAway() {
  tucked_ = true;
  for (const auto& window : windows_) {
    window->TuckAway();
  }
}

void PopupWindows::BringBack() {
  tucked_ = false;
  for (const auto& window : windows_) {
    window->BringBack();
  }
}

void PopupWindows::Forget(PopupWindow* popup) {
  // The pointer is only compared; erasing the entry destroys the window.
  std::erase_if(windows_, [popup](const auto& window) { return window.get() == popup; });
}

}  // namespace platform
