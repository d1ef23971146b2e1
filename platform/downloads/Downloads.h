#pragma once

#include "platform/downloads/Download.h"
#include "platform/downloads/DownloadWindow.h"
#include "platform/glib/SignalHandlers.h"

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

namespace platform {

// The downloads of a browser session: every response the engine saves
// instead of showing, whichever view it came from, with the window that
// shows them. Closing the window forgets the downloads that have ended.
class Downloads {
 public:
  explicit Downloads(WebKitWebContext* context);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;
  ~Downloads();

  DownloadWindow& Window() { return window_; }
  // The program's window, above which the Downloads window shows.
  void ShowAbove(Gtk::Window& owner) { window_.set_transient_for(owner); }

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
