/*
 * Runs the extension's scripts in a frame whenever its window object is cleared, and turns their
 * calls back into FrameReports. Guard() learns from facts.js whose document it is and picks the
 * scripts: followers of asks and navigations for the service's own documents, restrictions for the
 * others, the action follower for both. The report callbacks are static and work from a Reporter
 * copied into each script function, which fixes the page and the verdict on its document at that
 * moment. A script that fails is warned about and does not stop the ones after it.
 */
#include "platform/frames/FrameGuard.h"

#include "platform/base/Warning.h"
#include "platform/frames/ViewReports.h"

#include <sstream>
#include <vector>

namespace platform {

namespace {

constexpr const char* kWorldName = "zolvat-frames";

using ContextPtr = GObjectPtr<JSCContext>;
using ValuePtr = GObjectPtr<JSCValue>;

// The names reported through asks.js; a null or unknown one gives no kind, and ReportAsk() then
// drops the report.
std::optional<FrameReport::Kind> KindOf(const char* kind) {
  const std::string name = kind != nullptr ? kind : "";
  if (name == "window") {
    return FrameReport::Kind::Window;
  }
  if (name == "box") {
    return FrameReport::Kind::Box;
  }
  if (name == "print") {
    return FrameReport::Kind::Print;
  }
  if (name == "step") {
    return FrameReport::Kind::HistoryStep;
  }
  return std::nullopt;
}

}  // namespace

FrameGuard::FrameGuard(WebKitWebExtension* extension, const std::string& origin,
                       const ExtensionScripts& scripts)
    : extension_(extension),
      scripts_(scripts),
      world_(AdoptGObject(webkit_script_world_new_with_name(kWorldName))) {
  // An origin that cannot be used leaves site_ empty, so IsSite() says no to everything and each
  // document is handled as one of another site, instead of the constructor failing.
  try {
    site_.emplace(origin);
  } catch (const std::exception& error) {
    Warn(std::string(error.what()) + "; no document speaks for the service");
  }
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(&FrameGuard::OnWindowObjectCleared), this);
}

void FrameGuard::OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page,
                                       WebKitFrame* frame, gpointer self) {
  // The caller is GLib's C signal code, which an exception must not unwind through.
  try {
    static_cast<FrameGuard*>(self)->Guard(world, page, frame);
  } catch (const std::exception& error) {
    Warn(std::string("cannot guard a frame: ") + error.what());
  }
}

void FrameGuard::Guard(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame) {
  // Two contexts of the same frame: world_ has globals of its own, out of reach of the page's
  // scripts, while the other is the one those scripts run in.
  const ContextPtr own(webkit_frame_get_js_context_for_script_world(frame, world_.get()));
  const ContextPtr pages(webkit_frame_get_js_context_for_script_world(frame, world));
  const Facts facts = FactsOf(own.get());
  const Reporter reporter{extension_, webkit_web_page_get_id(page), facts.speaks};
  if (facts.speaks) {
    const auto report = ReportFunction(pages.get(), G_CALLBACK(&FrameGuard::ReportAsk), reporter,
                                       {G_TYPE_STRING, G_TYPE_STRING});
    Run(pages.get(), "asks.js", report.get(), "follow what the service's document asks for");
    if (webkit_frame_is_main_frame(frame)) {
      const auto navigation = ReportFunction(own.get(), G_CALLBACK(&FrameGuard::ReportNavigation),
                                             reporter, {G_TYPE_STRING, G_TYPE_BOOLEAN});
      Run(own.get(), "navigations.js", navigation.get(), "follow the service's navigations");
    }
  } else {
    // The site flag can be true here though speaks is false: the first origin is the service's and
    // a later one is not. The argument lets guard.js tell the two cases apart.
    const ValuePtr fence(jsc_value_new_boolean(pages.get(), facts.site));
    Run(pages.get(), "guard.js", fence.get(),
        "take from a document of another site what it may not have");
    Run(own.get(), "leave.js", nullptr, "leave a document of another site without a question");
  }
  const auto action =
      ReportFunction(own.get(), G_CALLBACK(&FrameGuard::ReportAction), reporter, {});
  Run(own.get(), "actions.js", action.get(), "follow the user's actions in a frame");
}

FrameGuard::Facts FrameGuard::FactsOf(JSCContext* own) const {
  const ValuePtr facts(jsc_context_evaluate(own, scripts_.Get("facts.js").c_str(), -1));
  const ValuePtr origins(facts != nullptr && jsc_value_is_function(facts.get())
                             ? jsc_value_function_call(facts.get(), G_TYPE_NONE)
                             : nullptr);
  WarnOfException(own, "tell whose a document is");
  const CharPtr text(origins != nullptr && jsc_value_is_string(origins.get())
                         ? jsc_value_to_string(origins.get())
                         : nullptr);
  Facts result;
  if (text == nullptr) {
    return result;  // Nobody's that can be named: it speaks for nobody.
  }
  std::istringstream lines(text.get());
  std::string origin;
  bool first = true;
  // Starts true and is ANDed over the lines, while site takes the first line alone: a service
  // origin followed by a foreign one gives site true, speaks false.
  result.speaks = true;
  while (std::getline(lines, origin)) {
    const bool site = IsSite(origin);
    if (first) {
      result.site = site;
      first = false;
    }
    result.speaks = result.speaks && site;
  }
  // Empty text has no lines, so first is still true and the initial speaks must be taken back.
  result.speaks = result.speaks && !first;
  return result;
}

bool FrameGuard::IsSite(const std::string& origin) const {
  return site_.has_value() && site_->Contains(origin + "/");
}

void FrameGuard::ReportAction(Reporter* reporter) {
  FrameReport report;
  report.kind = FrameReport::Kind::Action;
  Send(*reporter, report);
}

void FrameGuard::ReportNavigation(const char* address, gboolean form, Reporter* reporter) {
  FrameReport report;
  report.kind = FrameReport::Kind::TopNavigation;
  report.address = address != nullptr ? address : "";
  report.form = form != FALSE;
  Send(*reporter, report);
}

void FrameGuard::ReportAsk(const char* kind, const char* address, Reporter* reporter) {
  const auto known = KindOf(kind);
  if (!known.has_value()) {
    return;
  }
  FrameReport report;
  report.kind = *known;
  report.address = address != nullptr ? address : "";
  Send(*reporter, report);
}

void FrameGuard::Send(const Reporter& reporter, FrameReport report) {
  report.speaks = reporter.speaks;
  view_reports::Send(reporter.extension, reporter.page, report);
}

// JavaScriptCore passes the converted arguments first and the Reporter last. G_CALLBACK hides the
// signature from the compiler, so types must match the callback's leading parameters in number and
// order: STRING and BOOLEAN for ReportNavigation's const char* and gboolean.
GObjectPtr<JSCValue> FrameGuard::ReportFunction(JSCContext* context, GCallback callback,
                                                const Reporter& reporter,
                                                std::initializer_list<GType> types) {
  std::vector<GType> parameters(types);
  // The function owns its copy of the reporter from here on.
  return AdoptGObject(jsc_value_new_functionv(
      context, nullptr, callback, new Reporter(reporter),
      [](gpointer data) { delete static_cast<Reporter*>(data); }, G_TYPE_NONE,
      static_cast<guint>(parameters.size()), parameters.data()));
}

void FrameGuard::Run(JSCContext* context, const char* script, JSCValue* argument,
                     const char* what) const {
  const ValuePtr function(jsc_context_evaluate(context, scripts_.Get(script).c_str(), -1));
  // A script with a syntax error yields no function either, so the exception with its reason is
  // reported first and the script's name after it.
  if (function == nullptr || !jsc_value_is_function(function.get())) {
    WarnOfException(context, what);
    Warn(std::string("cannot ") + what + ": " + script + " is no function");
    return;
  }
  const ValuePtr done(argument != nullptr ? jsc_value_function_call(function.get(), JSC_TYPE_VALUE,
                                                                    argument, G_TYPE_NONE)
                                          : jsc_value_function_call(function.get(), G_TYPE_NONE));
  WarnOfException(context, what);
}

void FrameGuard::WarnOfException(JSCContext* context, const char* what) {
  if (JSCException* exception = jsc_context_get_exception(context)) {
    Warn(std::string("cannot ") + what + ": " + jsc_exception_get_message(exception));
    // Left in place, the exception would be reported again by the next check in this context,
    // under the wrong description.
    jsc_context_clear_exception(context);
  }
}

}  // namespace platform
