#include "platform/downloads/Downloads.h"

#include "platform/glib/CallbackGuard.h"

#include <algorithm>

namespace platform {

Downloads::Downloads(WebKitWebContext* context, Acceptance accepts, const Resources& stored)
    : accepts_(std::move(accepts)), window_(stored), handlers_(context) {
  handlers_.Connect("download-started", G_CALLBACK(&Downloads::OnStarted), this);
  window_.ClearButton().signal_clicked().connect(sigc::mem_fun(*this, &Downloads::ClearEnded));
}

void Downloads::OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  Guarded([&] { static_cast<Downloads*>(self)->Add(download); });
}

void Downloads::Add(WebKitDownload* download) {
  if (!accepts_(webkit_uri_request_get_uri(webkit_download_get_request(download)))) {
    webkit_download_cancel(download);
    return;
  }
  downloads_.push_back(std::make_unique<Download>(download));
  Download& added = *downloads_.back();
  window_.Add(added);
  // Shown again when it ends, in case the user closed the window meanwhile.
  added.signal_changed().connect([this, &added] {
    if (added.HasEnded()) {
      window_.ShowQuietly();
    }
  });
  window_.ShowQuietly();
}

std::size_t Downloads::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(downloads_.begin(), downloads_.end(),
                    [](const auto& download) { return !download->HasEnded(); }));
}

bool Downloads::MayQuit(Gtk::Window& over, std::function<void()> quit) {
  const std::size_t running = RunningCount();
  if (running == 0) {
    return true;
  }
  question_ = std::make_unique<QuitQuestion>(over, running, std::move(quit));
  question_->present();
  return false;
}

void Downloads::ClearEnded() {
  for (const auto& download : downloads_) {
    if (download->HasEnded()) {
      window_.Remove(*download);
    }
  }
  std::erase_if(downloads_, [](const auto& download) { return download->HasEnded(); });
}

}  // namespace platform
