#pragma once

#include "platform/downloads/Download.h"
#include "platform/downloads/DownloadWindow.h"
#include "platform/glib/SignalHandlers.h"
#include "platform/browser/WebSession.h"

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

namespace platform {

// The downloads of a session: every response the engine saves instead of
// showing, whichever view it came from, with the window that shows them.
// Closing the window forgets the downloads that have ended.
class Downloads {
 public:
  Downloads(const WebSession& session, Gtk::Window& owner);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;
  ~Downloads();

  DownloadWindow& Window() { return window_; }

 private:
  static void OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  void Add(WebKitDownload* download);
  void ForgetEnded();

  // In this order: the rows go before the downloads they show.
  std::vector<std::unique_ptr<Download>> downloads_;
  DownloadWindow window_;
  SignalHandlers handlers_;
  sigc::connection hidden_;
};

}  // namespace platform
