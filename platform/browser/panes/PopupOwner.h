#pragma once

#include "platform/browser/panes/PopupWindow.h"
#include "platform/browser/view/PopupOpener.h"
#include "platform/browser/view/ViewServices.h"

#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

namespace platform {

// The popups that a pane's pages opened, and those their pages opened in
// turn: it owns them until each is closed.
class PopupOwner final : public PopupOpener, public sigc::trackable {
 public:
  explicit PopupOwner(const ViewServices& services) : services_(services) {}
  PopupOwner(const PopupOwner&) = delete;
  PopupOwner& operator=(const PopupOwner&) = delete;

  WebKitWebView* Open(WebKitWebView* opener, bool ofAnotherSite) override;

  // The program's window went into the tray, or came back from it: the
  // popups on the screen go and come with it; one whose page is ready
  // meanwhile is shown once the window is back.
  void TuckAway();
  void BringBack();

  // The size of a popup whose page asks for none.
  void SetDefaultSize(int width, int height) { defaultSize_ = {0, 0, width, height}; }

 private:
  // Destroys it once the event that closed it is over.
  void Close(PopupWindow* popup);
  void Forget(PopupWindow* popup);

  ViewServices services_;
  Gdk::Rectangle defaultSize_{0, 0, 800, 600};
  std::vector<std::unique_ptr<PopupWindow>> windows_;
  bool tucked_ = false;
};

}  // namespace platform
