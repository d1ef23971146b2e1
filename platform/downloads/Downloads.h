#pragma once

#include "platform/downloads/Download.h"
#include "platform/downloads/DownloadWindow.h"
#include "platform/downloads/QuitQuestion.h"
#include "platform/glib/SignalHandlers.h"

#include <gtkmm/window.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The downloads of a browser session: every response the engine saves
// instead of showing, whichever view it came from, with the window that
// shows them. They stay listed until the user clears those that have ended.
class Downloads {
 public:
  // Tells, at once or later, whether a download may be saved; until then
  // the engine waits with it, and one that may not is cancelled before
  // anything is written.
  using Acceptance =
      std::function<void(WebKitDownload* download, const std::function<void(bool)>& accepted)>;

  // stored: the program's stored files, which its window shows from.
  Downloads(WebKitWebContext* context, Acceptance accepts, const Resources& stored);
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  DownloadWindow& Window() { return window_; }
  // The program's window: the Downloads window opens beside it, goes when
  // it goes into the tray and comes back with it.
  void KeepBeside(Gtk::Window& main) { window_.KeepBeside(main); }
  void TuckAway() { window_.TuckAway(); }
  std::size_t RunningCount() const;
  // Whether the program may quit at once: when no download runs. Else asks
  // over the window whether to cancel them, and calls quit if the user
  // says so.
  bool MayQuit(Gtk::Window& over, std::function<void()> quit);
  void BringBack() { window_.BringBack(); }

 private:
  static void OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self);
  class Held;
  void Add(WebKitDownload* download);
  void Keep(WebKitDownload* download, const std::optional<std::string>& suggestedName);
  void ClearEnded();

  // In this order: the rows go before the downloads they show.
  Acceptance accepts_;
  std::vector<std::unique_ptr<Download>> downloads_;
  DownloadWindow window_;
  std::unique_ptr<QuitQuestion> question_;
  SignalHandlers handlers_;
};

}  // namespace platform
