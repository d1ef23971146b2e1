/*
 * Follows one WebKit download from the choice of a destination to its final file name. The
 * engine's signals reach static handlers, which pass them to Decide, Fail and Finish; these set
 * state_, the names and outcome_, then emit changed_ for whoever shows the download. Decide claims
 * a temporary file, which Finish later moves to its final name or Fail removes. Once an ended
 * state is set, all three return at once, so late signals change nothing.
 */
#include "platform/downloads/Download.h"

#include "platform/base/Warning.h"

#include "platform/base/Exception.h"
#include "platform/glib/CallbackGuard.h"

#include <memory>
#include <system_error>

namespace platform {

namespace {

// Until the engine suggests a name, the last part of the address.
std::string NameInAddress(WebKitDownload* download) {
  // An address that cannot be parsed gives an empty path, for which SafeName returns "download";
  // "/files/a.zip" gives "a.zip".
  const UriPtr parsed = ParseUri(webkit_uri_request_get_uri(webkit_download_get_request(download)));
  return DownloadFolder::SafeName(parsed ? g_uri_get_path(parsed.get()) : "");
}

}  // namespace

Download::Download(WebKitDownload* download, const std::optional<std::string>& suggestedName)
    : download_(static_cast<WebKitDownload*>(g_object_ref(download))),
      handlers_(download),
      folder_(DownloadFolder::OfUser()),
      name_(NameInAddress(download)),
      savedName_(name_) {
  handlers_.Connect("decide-destination", G_CALLBACK(&Download::OnDecideDestination), this);
  handlers_.Connect("received-data", G_CALLBACK(&Download::OnReceivedData), this);
  handlers_.Connect("failed", G_CALLBACK(&Download::OnFailed), this);
  handlers_.Connect("finished", G_CALLBACK(&Download::OnFinished), this);
  if (suggestedName.has_value()) {
    // Nobody can be connected to changed_ yet, so a failure in here shows only in GetState() and
    // Outcome().
    Decide(*suggestedName);
  }
}

Download::~Download() {
  if (!HasEnded()) {
    state_ = State::Cancelled;  // What the engine reports now is not ours to show.
    webkit_download_cancel(download_.get());
    // Fail does nothing now that the state is Cancelled, so the file has to be removed here.
    const std::string problem = RemoveTemporaryFile();
    if (!problem.empty()) {
      Warn(problem);  // The program is closing: no window to show it in.
    }
  }
}

// Leaves state_ alone: it becomes Cancelled when the engine answers with "failed" and its
// cancelled-by-user error.
void Download::Cancel() {
  if (!HasEnded()) {
    webkit_download_cancel(download_.get());
  }
}

std::optional<double> Download::Progress() const {
  if (state_ == State::Saved) {
    return 1.0;
  }
  if (!TotalBytes().has_value()) {
    return std::nullopt;
  }
  return webkit_download_get_estimated_progress(download_.get());
}

guint64 Download::ReceivedBytes() const {
  return webkit_download_get_received_data_length(download_.get());
}

std::optional<guint64> Download::TotalBytes() const {
  WebKitURIResponse* response = webkit_download_get_response(download_.get());
  // A length of 0 counts as not known, so a file announced as empty has no total either.
  const guint64 length = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
  return length > 0 ? std::optional<guint64>(length) : std::nullopt;
}

std::optional<double> Download::SecondsLeft() const {
  const auto total = TotalBytes();
  const guint64 received = ReceivedBytes();
  const double elapsed = webkit_download_get_elapsed_time(download_.get());
  // Rules out a division by zero and, when more came than was announced, an unsigned subtraction
  // that would wrap round.
  if (state_ != State::Running || !total.has_value() || received == 0 || received > *total ||
      elapsed <= 0) {
    return std::nullopt;
  }
  // 2 MB of 10 MB after 4 s leaves 8 MB, so 8 * 4 / 2 = 16 s.
  return static_cast<double>(*total - received) * elapsed / static_cast<double>(received);
}

gboolean Download::OnDecideDestination(WebKitDownload*, gchar* suggestedName, gpointer self) {
  Guarded(
      [&] { static_cast<Download*>(self)->Decide(suggestedName != nullptr ? suggestedName : ""); });
  // TRUE ends the signal's emission, so no other handler picks a destination, even when Decide has
  // failed.
  return TRUE;
}

void Download::OnReceivedData(WebKitDownload*, guint64, gpointer self) {
  Guarded([&] { static_cast<Download*>(self)->changed_.emit(); });
}

void Download::OnFailed(WebKitDownload*, GError* error, gpointer self) {
  Guarded([&] {
    const bool cancelled =
        g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    static_cast<Download*>(self)->Fail(cancelled ? State::Cancelled : State::Failed,
                                       error != nullptr ? error->message : "");
  });
}

void Download::OnFinished(WebKitDownload*, gpointer self) {
  Guarded([&] { static_cast<Download*>(self)->Finish(); });
}

void Download::Decide(const std::string& suggestedName) {
  if (HasEnded()) {
    return;
  }
  name_ = DownloadFolder::SafeName(suggestedName);
  savedName_ = name_;
  try {
    temporary_ = folder_.CreateTemporaryFile(name_);
    // With "a.pdf" taken, the temporary file is "a (1).pdf.part" and the name shown "a (1).pdf".
    savedName_ = DownloadFolder::FinalNameOf(temporary_);
  } catch (const Exception& error) {
    // Must come before the cancel: the "failed" that follows it would otherwise record Cancelled
    // and lose this reason.
    Fail(State::Failed, error.Message());
    webkit_download_cancel(download_.get());
    return;
  }
  const CharPtr uri(g_filename_to_uri(temporary_.c_str(), nullptr, nullptr));
  // The temporary file is ours: we made it to claim its name.
  webkit_download_set_allow_overwrite(download_.get(), TRUE);
  webkit_download_set_destination(download_.get(), uri.get());
  state_ = State::Running;
  changed_.emit();
}

void Download::Fail(State state, const std::string& reason) {
  if (HasEnded()) {
    return;
  }
  state_ = state;
  const std::string problem = RemoveTemporaryFile();
  outcome_ = problem.empty() ? reason : reason + " (" + problem + ")";
  changed_.emit();
}

void Download::Finish() {
  if (HasEnded()) {
    return;  // Failed or cancelled: "finished" follows "failed".
  }
  try {
    const std::filesystem::path saved = folder_.Keep(temporary_, name_);
    outcome_ = saved.string();
    savedName_ = saved.filename().string();
    // Set only after Keep has succeeded; if it throws, Fail must still find the download not
    // ended.
    state_ = State::Saved;
  } catch (const Exception& error) {
    Fail(State::Failed, error.Message());
    return;
  }
  changed_.emit();
}

std::string Download::RemoveTemporaryFile() {
  std::error_code error;
  // A file that is already gone makes remove return false without an error, which counts as
  // success.
  if (temporary_.empty() || std::filesystem::remove(temporary_, error) || !error) {
    return "";
  }
  return "Cannot remove " + temporary_.string() + ": " + error.message();
}

}  // namespace platform
