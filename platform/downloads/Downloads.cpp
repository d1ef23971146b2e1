/*
 * Takes in the downloads the engine starts and settles when they are listed. OnStarted passes a
 * download to Add, which parks it in a Held until the acceptance callback is answered. The answer
 * either cancels it or, unless it failed meanwhile, hands it to Keep, which creates the Download
 * and its row. From then on it stays in downloads_ until ClearEnded, run by the window's clear
 * button, finds it ended.
 */
#include "platform/downloads/Downloads.h"

#include "platform/glib/CallbackGuard.h"

#include <algorithm>

namespace platform {

// A download waiting to be accepted: the engine asks where to save it once
// its response is in, and waits for the answer while this holds it.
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

 private:
  // Returning TRUE ends the signal's emission, so no other handler settles a destination while the
  // answer is open.
  static gboolean OnDecideDestination(WebKitDownload*, gchar* suggestedName, gpointer self) {
    static_cast<Held*>(self)->suggestedName_ = suggestedName != nullptr ? suggestedName : "";
    return TRUE;  // Told once it is accepted.
  }
  static void OnFailed(WebKitDownload*, GError*, gpointer self) {
    static_cast<Held*>(self)->failed_ = true;
  }

  GObjectPtr<WebKitDownload> download_;
  std::unique_ptr<SignalHandlers> handlers_;
  // Empty until the engine has asked for a destination; a null name is stored as "", so the two
  // cases stay apart.
  std::optional<std::string> suggestedName_;
  bool failed_ = false;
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
  // Shared with the callback, so the Held and its reference to the download last however late the
  // answer comes.
  auto held = std::make_shared<Held>(download);
  accepts_(download, [this, held](bool accepted) {
    // Before Keep: left connected, the handler's TRUE would end the emission before handlers
    // connected later are reached.
    held->LetGo();
    if (!accepted) {
      webkit_download_cancel(held->Get());
    } else if (!held->HasFailed()) {
      const std::optional<std::string> suggestedName = held->SuggestedName();
      Keep(held->Get(), suggestedName);
    }
  });
}

void Downloads::Keep(WebKitDownload* download, const std::optional<std::string>& suggestedName) {
  // Held by pointer, so the reference taken next stays valid when the vector grows.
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
  // Replaces, and so destroys, a question left from an earlier call.
  question_ = std::make_unique<QuitQuestion>(over, running, std::move(quit));
  question_->present();
  return false;
}

void Downloads::ClearEnded() {
  // Rows go first: each refers to its Download, which must outlive it.
  for (const auto& download : downloads_) {
    if (download->HasEnded()) {
      window_.Remove(*download);
    }
  }
  std::erase_if(downloads_, [](const auto& download) { return download->HasEnded(); });
}

}  // namespace platform
