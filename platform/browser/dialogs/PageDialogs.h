#pragma once

#include "platform/browser/dialogs/AuthenticationBox.h"
#include "platform/browser/dialogs/BoxWithWindow.h"
#include "platform/browser/dialogs/ScriptDialogBox.h"
#include "platform/browser/site/Site.h"
#include "platform/glib/SignalHandlers.h"

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

namespace platform {

// The dialogs the page in one view asks for, shown as boxes of the toolkit
// above the view's window: its script dialogs, when the rule lets who asks
// have them (who_asks: a document of the service that told of it; the
// question before leaving the view's page, when that page is the
// service's), and the sign-in a site asks for. The file chooser for uploads is the engine's own, a
// box already. A page that asks for box after box is offered a stop: once the user takes it, the
// page's boxes are answered as cancelled until the view goes to another page.
class PageDialogs {
 public:
  // site: the one whose documents may ask for boxes.
  PageDialogs(WebKitWebView* view, const Site& site);
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

  // The box that offers the stop: the third within this time.
  static constexpr std::size_t kBoxesBeforeStop = 3;
  static constexpr std::chrono::seconds kStopWindow{5};

  // Another page is committed: its boxes are its own.
  void LoadChanged(WebKitLoadEvent event);

 private:
  using Clock = std::chrono::steady_clock;

  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                 gpointer self);
  bool ShowScriptDialog(WebKitScriptDialog* dialog);
  bool MayShow(WebKitScriptDialog* dialog) const;
  bool ShowAuthentication(WebKitAuthenticationRequest* request);
  // Counts a box the page asks for; returns whether it is one too many.
  bool OneTooMany();
  Gtk::Window* Parent() const;

  WebKitWebView* view_;
  const Site& site_;
  std::string siteName_;
  SignalHandlers handlers_;
  std::unique_ptr<ScriptDialogBox> script_;
  std::unique_ptr<AuthenticationBox> authentication_;
  // After the boxes they keep with their windows, so as to go first.
  std::unique_ptr<BoxWithWindow> scriptShown_;
  std::unique_ptr<BoxWithWindow> authenticationShown_;
  std::deque<Clock::time_point> recent_;
  bool stopped_ = false;
};

}  // namespace platform
