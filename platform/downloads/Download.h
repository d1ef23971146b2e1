#pragma once

#include "platform/downloads/DownloadFolder.h"
#include "platform/glib/GLibPtr.h"
#include "platform/glib/SignalHandlers.h"

#include <sigc++/signal.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// One file coming in from the engine. It is written under a temporary name
// in the user's download folder and gets its final name only once it is
// complete; when it fails or is cancelled, the temporary file goes and
// nothing is left behind.
class Download {
 public:
  enum class State { Starting, Running, Saved, Failed, Cancelled };

  // suggestedName: the engine has asked where to save it already, with
  // this name, and waits for the answer.
  explicit Download(WebKitDownload* download,
                    const std::optional<std::string>& suggestedName = std::nullopt);
  Download(const Download&) = delete;
  Download& operator=(const Download&) = delete;
  // A download still running is cancelled.
  ~Download();

  void Cancel();

  State GetState() const { return state_; }
  bool HasEnded() const { return state_ > State::Running; }
  // The name of the file it is saved under: the one claimed for it while it
  // runs, the one it got once saved; before that, the name suggested.
  const std::string& Name() const { return savedName_; }
  // From 0 to 1; nothing while the size is not known.
  std::optional<double> Progress() const;
  // What has come so far and, where the site said, how much is coming.
  guint64 ReceivedBytes() const;
  std::optional<guint64> TotalBytes() const;
  // How long the rest takes at the pace so far; nothing while it is not
  // running, nothing has come yet, or the size is not known.
  std::optional<double> SecondsLeft() const;
  // Once saved, the file's path; once failed, the reason.
  const std::string& Outcome() const { return outcome_; }

  sigc::signal<void()>& signal_changed() { return changed_; }

 private:
  static gboolean OnDecideDestination(WebKitDownload*, gchar* suggestedName, gpointer self);
  static void OnReceivedData(WebKitDownload*, guint64, gpointer self);
  static void OnFailed(WebKitDownload*, GError* error, gpointer self);
  static void OnFinished(WebKitDownload*, gpointer self);
  void Decide(const std::string& suggestedName);
  void Fail(State state, const std::string& reason);
  void Finish();
  // Returns what went wrong, if anything.
  std::string RemoveTemporaryFile();

  GObjectPtr<WebKitDownload> download_;
  SignalHandlers handlers_;
  DownloadFolder folder_;
  // The name suggested, made safe.
  std::string name_;
  std::string savedName_;
  std::filesystem::path temporary_;
  std::string outcome_;
  State state_ = State::Starting;
  sigc::signal<void()> changed_;
};

}  // namespace platform
