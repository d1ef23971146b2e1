/*
 * Holds popups in one list from opening until an idle callback after their closed signal, and
 * remembers the tray state so that later popups follow it too.
 */
#include "platform/browser/panes/PopupOwner.h"

#include <glibmm/main.h>

#include <algorithm>

namespace platform {

WebKitWebView* PopupOwner::Open(WebKitWebView* opener, bool ofAnotherSite) {
  auto popup = std::make_unique<PopupWindow>(opener, services_, *this, defaultSize_);
  if (ofAnotherSite) {
    popup->OpenedForAnotherSite();
  }
  popup->signal_closed().connect(sigc::bind(sigc::mem_fun(*this, &PopupOwner::Close), popup.get()));
  // Not on the screen yet, the popup only notes this, and its ready page then waits for BringBack.
  if (tucked_) {
    popup->TuckAway();
  }
  windows_.push_back(std::move(popup));
  return windows_.back()->View();
}

void PopupOwner::Close(PopupWindow* popup) {
  // The signal comes from inside the popup's own Close, so erasing it here would destroy it while
  // its code still runs.
  Glib::signal_idle().connect_once(sigc::bind(sigc::mem_fun(*this, &PopupOwner::Forget), popup));
}

void PopupOwner::TuckAway() {
  tucked_ = true;
  for (const auto& window : windows_) {
    window->TuckAway();
  }
}

void PopupOwner::BringBack() {
  tucked_ = false;
  for (const auto& window : windows_) {
    window->BringBack();
  }
}

void PopupOwner::Forget(PopupWindow* popup) {
  // The pointer is only compared, never followed: an earlier queued call may have destroyed the
  // popup.
  std::erase_if(windows_, [popup](const auto& window) { return window.get() == popup; });
}

}  // namespace platform
