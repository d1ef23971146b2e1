#include "platform/browser/WebSession.h"

#include "platform/browser/EngineGraphics.h"
#include "platform/browser/EngineProcesses.h"
#include "platform/browser/OriginPrefetch.h"
#include "platform/browser/SandboxCheck.h"
#include "platform/browser/WebProcessMemory.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <iostream>

namespace platform {

namespace {

constexpr const char* kLockFile = "session.lock";
constexpr const char* kCookieFile = "cookies.sqlite";
constexpr const char* kStoppedPage = "pages/stopped.html";
constexpr const char* kFailedPage = "pages/failed.html";
// Ample for the engine's processes to end; they take a few milliseconds.
constexpr std::chrono::seconds kEngineLetGoLimit{5};
constexpr const char* kNotKept = "; logins and browsing data will not be kept after this run\n";

constexpr const char* kFilterFolder = "filters";

// Returns an empty string when the folder exists (or was made), is the
// user's alone and is writable, else why not. Logins live in it.
std::string PrepareFolder(const std::filesystem::path& folder) {
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 || chmod(folder.c_str(), 0700) != 0 ||
      access(folder.c_str(), W_OK) != 0) {
    return folder.string() + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace

WebSession::WebSession(const std::string& programName, const std::string& applicationId,
                       const Resources& stored, Site site)
    : programName_(programName),
      site_(std::move(site)),
      privateFolder_(programName),
      // A damaged installation shows at start-up, not at the first stop.
      stoppedPageHtml_(stored.Text("stored page", kStoppedPage)),
      failedPageHtml_(stored.Text("stored page", kFailedPage)) {
  // The sandbox is never turned off: where it cannot start, neither does
  // the program, with a reason instead of the engine's abort at the first
  // page.
  SandboxCheck::Require();
  EngineGraphics::LeaveOutGL();
  if (!privateFolder_.Failure().empty()) {
    std::cerr << programName_ << ": cannot make a private folder (" << privateFolder_.Failure()
              << ")\n";
  }
  filter_ = std::make_unique<SiteFilter>(
      site_, privateFolder_.Path().empty() ? "" : privateFolder_.Path() / kFilterFolder);
  const Folders shared{std::filesystem::path(g_get_user_data_dir()) / programName,
                       std::filesystem::path(g_get_user_cache_dir()) / programName};
  auto manager = CreateDataManager(shared);
  // The panes talk to the service only over a connection the engine checks.
  webkit_website_data_manager_set_tls_errors_policy(manager.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  context_ = WebProcessMemory::CreateContext(manager.get());
  // Pages from the network run confined; this must be set before the first
  // web process starts.
  webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
  OriginPrefetch::Start(context_.get(), site_.Origin());
  // The engine does not say which frame started a download. The top frame
  // only ever shows the site, and an inner frame's download comes from the
  // address the frame was sent to: one of another site is refused.
  downloads_ = std::make_unique<Downloads>(
      context_.get(), [this](const char* uri) { return uri != nullptr && site_.Contains(uri); });
  notifications_ = std::make_unique<DesktopNotifications>(
      context_.get(), site_, FreedesktopNotifications::Sender{programName, applicationId});
}

WebSession::~WebSession() {
  notifications_.reset();
  downloads_.reset();
  context_.reset();
  // The lock and the private folder stay until the engine's processes have
  // written what they hold: a copy started now must find the session whole.
  if (!EngineProcesses::WaitUntilGone(kEngineLetGoLimit)) {
    std::cerr << programName_ << ": the engine's processes did not end in time\n";
  }
  filter_.reset();
}

GObjectPtr<WebKitWebsiteDataManager> WebSession::CreateDataManager(const Folders& shared) {
  std::string failure = PrepareFolder(shared.data);
  if (failure.empty()) {
    failure = PrepareFolder(shared.cache);
  }
  if (!failure.empty()) {
    std::cerr << programName_ << ": cannot write the session folder " << failure << kNotKept;
    return CreateMemoryDataManager();
  }
  Folders own = shared;
  if (!ClaimFolders(shared)) {
    if (privateFolder_.Path().empty()) {
      std::cerr << programName_ << ": another copy uses the session folders" << kNotKept;
      return CreateMemoryDataManager();
    }
    own = {privateFolder_.Path() / "data", privateFolder_.Path() / "cache"};
  }
  auto manager = AdoptGObject(webkit_website_data_manager_new(
      "base-data-directory", own.data.c_str(), "base-cache-directory", own.cache.c_str(), nullptr));
  KeepCookies(manager.get(), shared);
  return manager;
}

bool WebSession::ClaimFolders(const Folders& shared) {
  const auto lockPath = shared.data / kLockFile;
  lock_.Reset(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  // The lock lasts as long as this process: the kernel drops it if we die.
  return lock_.IsOpen() && flock(lock_.Get(), LOCK_EX | LOCK_NB) == 0;
}

GObjectPtr<WebKitWebsiteDataManager> WebSession::CreateMemoryDataManager() {
  return AdoptGObject(webkit_website_data_manager_new_ephemeral());
}

void WebSession::KeepCookies(WebKitWebsiteDataManager* manager, const Folders& shared) {
  const auto cookies = shared.data / kCookieFile;
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

}  // namespace platform
