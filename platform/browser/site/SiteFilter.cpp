/*
 * Turns the site's address pattern into JSON rules, has the engine compile them into a store on
 * disk and holds the result. Construction blocks: Compile runs the default main context itself
 * until OnSaved has filled in the answer or the time limit passes. A failure comes back as text
 * and ends in a warning, with the filter left null.
 */
#include "platform/browser/site/SiteFilter.h"

#include "platform/base/UserOnlyFolder.h"
#include "platform/base/Warning.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <memory>

namespace platform {

namespace {

constexpr const char* kIdentifier = "site";
// Compiling these few rules takes the engine milliseconds.
constexpr guint kCompileLimitSeconds = 10;

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // A pattern's \. has to stand as \\. in the JSON, where a lone backslash before a dot is not
    // valid.
    if (c == '"' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "\"";
}

std::string TopFrameRule(const std::string& pattern, const char* action) {
  return R"({"trigger":{"url-filter":)" + JsonString(pattern) +
         R"(,"resource-type":["document"],"load-context":["top-frame"]},"action":{"type":")" +
         action + R"("}})";
}

}  // namespace

std::string SiteFilter::Rules(const Site& site) {
  // Later rules win: everything is blocked but the site's pages and the
  // blob: pages the site's own pages make.
  const std::string pattern = site.AddressPattern();
  // The pattern starts with "^", which substr(1) drops so that "blob:" can go in front: "^https"
  // becomes "^blob:https".
  return "[" + TopFrameRule(".*", "block") + "," + TopFrameRule(pattern, "ignore-previous-rules") +
         "," + TopFrameRule("^blob:" + pattern.substr(1), "ignore-previous-rules") + "]";
}

SiteFilter::SiteFilter(const Site& site, const std::filesystem::path& folder) {
  const std::string failure = Compile(site, folder);
  if (!filter_) {
    Warn("cannot make the filter that keeps the window on the site (" + failure +
         "); no page of another site will be shown, in frames neither");
  }
}

std::string SiteFilter::Compile(const Site& site, const std::filesystem::path& folder) {
  if (folder.empty()) {
    return "there is no private folder to keep it in";
  }
  if (const std::string failure = MakeUserOnlyFolder(folder); !failure.empty()) {
    return "cannot make " + failure;
  }
  const GObjectPtr<WebKitUserContentFilterStore> store =
      AdoptGObject(webkit_user_content_filter_store_new(folder.c_str()));
  const std::string rules = Rules(site);
  const CPtr<GBytes, g_bytes_unref> bytes(g_bytes_new(rules.data(), rules.size()));
  // The answer outlives this call when the engine is late.
  auto answer = std::make_shared<Answer>();
  // The callback gets a shared pointer of its own, so a late answer still has somewhere to go
  // after this function has returned.
  webkit_user_content_filter_store_save(store.get(), kIdentifier, bytes.get(), nullptr, &OnSaved,
                                        new std::shared_ptr<Answer>(answer));
  // The engine answers through the main loop, which does not run yet.
  bool late = false;
  const guint limit = g_timeout_add_seconds(
      kCompileLimitSeconds,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &late);
  // Each turn sleeps until some source is ready; the timeout guarantees a wake-up even if the
  // engine stays silent.
  while (!answer->done && !late) {
    g_main_context_iteration(nullptr, TRUE);
  }
  // A timeout that fired has removed itself; one still pending must go, since it points at a local
  // variable.
  if (!late) {
    g_source_remove(limit);
  }
  // Tests done, not late: an answer that arrives in the same turn as the timeout still counts.
  if (!answer->done) {
    return "the engine did not answer in time";
  }
  filter_ = std::move(answer->filter);
  return answer->failure;
}

void SiteFilter::OnSaved(GObject* store, GAsyncResult* result, gpointer data) {
  // Takes back the pointer Compile allocated, so it is freed on success and failure alike.
  const std::unique_ptr<std::shared_ptr<Answer>> answer(
      static_cast<std::shared_ptr<Answer>*>(data));
  GError* error = nullptr;
  (*answer)->filter.reset(webkit_user_content_filter_store_save_finish(
      WEBKIT_USER_CONTENT_FILTER_STORE(store), result, &error));
  const ErrorPtr failure(error);
  (*answer)->failure = failure ? failure->message : "";
  (*answer)->done = true;
}

}  // namespace platform
