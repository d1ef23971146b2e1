#pragma once

#include "platform/browser/AuthenticationBox.h"
#include "platform/browser/ScriptDialogBox.h"
#include "platform/glib/SignalHandlers.h"

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace platform {

// The dialogs the page in one view asks for, shown as boxes of the toolkit
// above the view's window: its script dialogs and the sign-in a site asks
// for. The file chooser for uploads is the engine's own, a box already.
class PageDialogs {
 public:
  explicit PageDialogs(WebKitWebView* view);
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

 private:
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  static gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                 gpointer self);
  bool ShowScriptDialog(WebKitScriptDialog* dialog);
  bool ShowAuthentication(WebKitAuthenticationRequest* request);
  Gtk::Window* Parent() const;
  std::string Host() const;

  WebKitWebView* view_;
  SignalHandlers handlers_;
  std::unique_ptr<ScriptDialogBox> script_;
  std::unique_ptr<AuthenticationBox> authentication_;
};

}  // namespace platform
