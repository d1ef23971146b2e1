#include "platform/downloads/Downloads.h"

#include "platform/glib/CallbackGuard.h"

#include <algorithm>

namespace platform {

// A download waiting to be accepted: the engine asks where to save it once
// its response is in, and waits for the answer while this holds it. One
// that is refused is cancelled once the engine has asked: cancelled before,
// it was seen to leave the engine's network process waiting for an answer
// that never comes, and the program waiting for that process as it quits.
class Downloads::Held {
 public:
  explicit Held(WebKitDownload* download)
      : download_(RetainGObject(download)), handlers_(std::make_unique<SignalHandlers>(download)) {
    handlers_->Connect("decide-destination", G_CALLBACK(&Held::OnDecideDestination), this);
    handlers_->Connect("failed", G_CALLBACK(&Held::OnFailed), this);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  WebKitDownload* Get() const { return download_.get(); }
  const std::optional<std::string>& SuggestedName() const { return suggestedName_; }
  bool HasFailed() const { return failed_; }
  // Accepted: the download's row is told of it from here on.
  void LetGo() { handlers_.reset(); }
  // gone: called once the engine is done with the download.
  void Refuse(std::function<void()> gone) {
    gone_ = std::move(gone);
    refused_ = true;
    if (suggestedName_.has_value()) {
      webkit_download_cancel(download_.get());
    }
  }

 private:
  static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggestedName,
                                      gpointer self) {
    auto* held = static_cast<Held*>(self);
    held->suggestedName_ = suggestedName != nullptr ? suggestedName : "";
    if (held->refused_) {
      webkit_download_cancel(download);
    }
    return TRUE;  // Else told once it is accepted.
  }
  static void OnFailed(WebKitDownload*, GError*, gpointer self) {
    auto* held = static_cast<Held*>(self);
    held->failed_ = true;
    if (held->gone_) {
      held->gone_();  // May destroy it.
    }
  }

  GObjectPtr<WebKitDownload> download_;
  std::unique_ptr<SignalHandlers> handlers_;
  std::optional<std::string> suggestedName_;
  bool failed_ = false;
  bool refused_ = false;
  std::function<void()> gone_;
};

Downloads::Downloads(WebKitWebContext* context, Acceptance accepts, const Resources& stored)
    : accepts_(std::move(accepts)), window_(stored), handlers_(context) {
  handlers_.Connect("download-started", G_CALLBACK(&Downloads::OnStarted), this);
  window_.ClearButton().signal_clicked().connect(sigc::mem_fun(*this, &Downloads::ClearEnded));
}

void Downloads::OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  Guarded([&] { static_cast<Downloads*>(self)->Add(download); });
}

void Downloads::Add(WebKitDownload* download) {
  auto held = std::make_shared<Held>(download);
  accepts_(download, [this, held](bool accepted) {
    if (!accepted) {
      refused_.push_back(held);
      held->Refuse([this, gone = held.get()] {
        std::erase_if(refused_, [gone](const auto& refused) { return refused.get() == gone; });
      });
      return;
    }
    held->LetGo();
    if (!held->HasFailed()) {
      const std::optional<std::string> suggestedName = held->SuggestedName();
      Keep(held->Get(), suggestedName);
    }
  });
}

void Downloads::Keep(WebKitDownload* download, const std::optional<std::string>& suggestedName) {
  downloads_.push_back(std::make_unique<Download>(download, suggestedName));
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
