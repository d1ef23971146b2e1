/*
 * Builds the engine context the views share and takes it down in order. The constructor makes the
 * private folder and the site filter, then picks where the engine keeps its data: the shared
 * folders if this copy gets their lock, the private folder if another holds it, memory if the
 * shared folders cannot be written or no private folder exists. The context is made on that choice
 * and configured before Services can hand it to a view. The destructor releases the context and
 * waits for the engine's processes before it lets the folders and the lock go.
 */
#include "platform/browser/session/WebSession.h"

#include "platform/base/UserOnlyFolder.h"
#include "platform/base/Warning.h"
#include "platform/browser/engine/EngineProcesses.h"
#include "platform/browser/engine/SandboxInstances.h"
#include "platform/browser/engine/WebProcessMemory.h"
#include "platform/browser/session/FramesExtension.h"
#include "platform/browser/session/OriginPrefetch.h"
#include "platform/browser/session/SpellChecking.h"
#include "platform/browser/view/PageDownloads.h"

#include <glib.h>
#include <glib/gstdio.h>

namespace platform {

namespace {

constexpr const char* kLockFile = "session.lock";
constexpr const char* kCookieFile = "cookies.sqlite";
constexpr const char* kStoppedPage = "pages/stopped.html";
constexpr const char* kFailedPage = "pages/failed.html";
// Ample for the engine's processes to end; they take a few milliseconds.
constexpr std::chrono::seconds kEngineLetGoLimit{5};
constexpr const char* kNotKept = "; logins and browsing data will not be kept after this run";

constexpr const char* kFilterFolder = "filters";
constexpr const char* kSettingsFile = "settings.ini";

}  // namespace

WebSession::WebSession(const EnginePreconditions& /*engine*/, const Program& program,
                       const Resources& stored, Site site)
    : site_(std::move(site)),
      stored_(stored),
      privateFolder_(program.name),
      // A damaged installation shows at start-up, not at the first stop.
      stoppedPageHtml_(stored.Text("stored page", kStoppedPage)),
      failedPageHtml_(stored.Text("stored page", kFailedPage)),
      settings_(std::make_unique<UserSettings>(std::filesystem::path(g_get_user_config_dir()) /
                                               program.name / kSettingsFile)) {
  // Not fatal: the session goes on, and a second copy then falls back to memory.
  if (!privateFolder_.Failure().empty()) {
    Warn("cannot make a private folder (" + privateFolder_.Failure() + ")");
  }
  // Takes site_, since the parameter has been moved from by now. Without a private folder the
  // filter gets an empty path.
  filter_ = std::make_unique<SiteFilter>(
      site_, privateFolder_.Path().empty() ? "" : privateFolder_.Path() / kFilterFolder);
  const Folders shared{std::filesystem::path(g_get_user_data_dir()) / program.name,
                       std::filesystem::path(g_get_user_cache_dir()) / program.name};
  auto manager = CreateDataManager(shared);
  // The panes talk to the service only over a connection the engine checks.
  webkit_website_data_manager_set_tls_errors_policy(manager.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  context_ = web_process_memory::CreateContext(manager.get());
  // Pages from the network run confined; this must be set before the first
  // web process starts.
  webkit_web_context_set_sandbox_enabled(context_.get(), TRUE);
  // Throws when the extension is not installed, so no session comes up without it.
  FramesExtension::Load(context_.get(), site_);
  spellChecking_ = spell_checking::EnableSoon(context_.get());
  origin_prefetch::Start(context_.get(), site_.Origin());
  // Each download is judged by the rules of the view it came from.
  downloads_ = std::make_unique<Downloads>(context_.get(), &PageDownloads::Judge, stored);
  notifications_ = std::make_unique<SiteNotifications>(
      context_.get(), site_,
      NotificationService::Sender{program.displayName, program.applicationId});
}

WebSession::~WebSession() {
  // The pending timer holds the bare context pointer, so it is cut first; the notifications and
  // downloads were made on the context and go before it.
  spellChecking_.disconnect();
  notifications_.reset();
  downloads_.reset();
  context_.reset();
  // The lock and the private folder stay until the engine's processes have
  // written what they hold: a copy started now must find the session whole.
  if (!engine_processes::WaitUntilGone(kEngineLetGoLimit)) {
    Warn("the engine's processes did not end in time");
  }
  sandbox_instances::RemoveThisRuns();
  // The filter's folder lies inside the private one, so the filter goes first. The members follow
  // in reverse order of declaration: the private folder is removed before lock_ is released.
  filter_.reset();
}

ViewServices WebSession::Services() const {
  return {.context = context_.get(),
          .site = site_,
          .topFrameFilter = filter_->Filter(),
          .notifications = *notifications_,
          .stoppedPageHtml = stoppedPageHtml_,
          .failedPageHtml = failedPageHtml_,
          .settings = *settings_,
          .captureDecisions = *captureDecisions_,
          .stored = stored_};
}

GObjectPtr<WebKitWebsiteDataManager> WebSession::CreateDataManager(const Folders& shared) {
  std::string failure = MakeUserOnlyFolder(shared.data);
  if (failure.empty()) {
    failure = MakeUserOnlyFolder(shared.cache);
  }
  if (!failure.empty()) {
    Warn("cannot write the session folder " + failure + kNotKept);
    return CreateMemoryDataManager();
  }
  Folders own = shared;
  if (!ClaimFolders(shared)) {
    if (privateFolder_.Path().empty()) {
      Warn(std::string("another copy uses the session folders") + kNotKept);
      return CreateMemoryDataManager();
    }
    // With a private folder /tmp/zolvat-x-change-a1B2c3, the data goes to
    // /tmp/zolvat-x-change-a1B2c3/data and is removed with that folder.
    own = {privateFolder_.Path() / "data", privateFolder_.Path() / "cache"};
  }
  auto manager = AdoptGObject(webkit_website_data_manager_new(
      "base-data-directory", own.data.c_str(), "base-cache-directory", own.cache.c_str(), nullptr));
  // Given shared even when own is private, so that both copies use one cookie file.
  KeepCookies(manager.get(), shared);
  return manager;
}

bool WebSession::ClaimFolders(const Folders& shared) {
  const auto lockPath = shared.data / kLockFile;
  // Does not wait, so a second copy starts at once. Stored in the member because the lock lasts
  // only as long as its object.
  lock_ = FileLock(lockPath, FileLock::Open::OrCreate, FileLock::Wait::No);
  return lock_.IsHeld();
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
