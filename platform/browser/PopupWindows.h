#pragma once

#include "platform/browser/PopupWindow.h"
#include "platform/browser/WebSession.h"

#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

namespace platform {

// The popups opened from one pane, and from popups of those: they stay
// until closed, and go when the pane goes.
class PopupWindows : public sigc::trackable {
 public:
  explicit PopupWindows(const WebSession& session) : session_(session) {}
  PopupWindows(const PopupWindows&) = delete;
  PopupWindows& operator=(const PopupWindows&) = delete;

  // A new popup for a page of opener, shown once its page is ready. Gives
  // its view to the engine.
  WebKitWebView* Open(WebKitWebView* opener);
  // Hides the popup now and destroys it once the event that closed it is
  // over: the engine and the toolkit are still inside it.
  void Close(PopupWindow& popup);

  // The program's window went into the tray, or came back from it: the
  // popups on the screen go and come with it; one whose page is ready
  // meanwhile is shown once the window is back.
  void TuckAway();
  void BringBack();
  bool AreTuckedAway() const { return tucked_; }

  const WebSession& Session() const { return session_; }
  // The size of a popup whose page asks for none.
  void SetDefaultSize(int width, int height) {
    defaultWidth_ = width;
    defaultHeight_ = height;
  }
  int DefaultWidth() const { return defaultWidth_; }
  int DefaultHeight() const { return defaultHeight_; }

 private:
  void Forget(PopupWindow* popup);

  const WebSession& session_;
  int defaultWidth_ = 800;
  int defaultHeight_ = 600;
  std::vector<std::unique_ptr<PopupWindow>> windows_;
  bool tucked_ = false;
};

}  // namespace platform
