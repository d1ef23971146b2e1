#include "WebProbe.h"

#include "Wait.h"
#include "platform/glib/GLibPtr.h"

#include <memory>

namespace testing_support {

std::string UriOf(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

bool WaitForLoaded(WebKitWebView* view, const std::string& uri, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return !webkit_web_view_is_loading(view) && UriOf(view) == uri; },
                   timeout);
}

namespace {
struct Evaluation {
  bool done = false;
  std::optional<std::string> result;
};
}  // namespace

std::optional<std::string> Evaluate(WebKitWebView* view, const std::string& script,
                                    std::chrono::milliseconds timeout) {
  // The callback may come after we stopped waiting; it holds its own share.
  auto evaluation = std::make_shared<Evaluation>();
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Evaluation>> shared(
            static_cast<std::shared_ptr<Evaluation>*>(data));
        GError* failure = nullptr;
        const auto value = platform::AdoptGObject(
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &failure));
        // A script that fails has no result: that is what the caller sees.
        const platform::ErrorPtr error(failure);
        if (value) {
          const platform::CharPtr text(jsc_value_to_string(value.get()));
          (*shared)->result = text.get();
        }
        (*shared)->done = true;
      },
      new std::shared_ptr<Evaluation>(evaluation));
  if (!WaitUntil([&] { return evaluation->done; }, timeout)) {
    return std::nullopt;  // No answer in time: as good as none.
  }
  return evaluation->result;
}

}  // namespace testing_support
