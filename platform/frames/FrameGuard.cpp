#include "platform/frames/FrameGuard.h"

#include "platform/base/Warning.h"
#include "platform/browser/site/FrameMessages.h"
#include "platform/browser/site/Site.h"

namespace platform {

namespace {

// Run in the page's own script world as the engine makes a global object
// for a document that is not the site's, before it runs any of the
// document's scripts (the engine makes a document's global object only when
// something first reaches for it, and calls us as it does; a child frame's
// contentWindow and an about:blank document a frame writes into get theirs
// the same way, and are judged by their own origin, which they inherit from
// the document that made them).
//
// Why the document's scripts cannot get back what this takes:
// - The functions are replaced where they live, on the global object and on
//   every object of its prototype chain that has one of the same name, as
//   properties that can be neither written, deleted nor redefined: every
//   later delete, assignment or Object.defineProperty fails.
// - The engine's own functions are not kept anywhere a script can reach;
//   what the replacements need (Reflect.apply, the document's open) is held
//   in this function's closure, taken before the page could change it.
// - Another global object that would still have them must be another
//   document: one of the same origin is guarded the same way when it is
//   made, and one of another origin (the site's top frame) does not let this
//   document call its functions.
// What these functions would do, they answer as the engine does when the
// user refuses: no window, no box (false and null for the questions), no
// printing.
constexpr const char* kGuardScript = R"js((() => {
  'use strict';
  const defineProperty = Object.defineProperty;
  const getPrototypeOf = Object.getPrototypeOf;
  const hasOwn = Object.hasOwn;
  const apply = Reflect.apply;
  const fix = (object, name, value) =>
    defineProperty(object, name, {value, writable: false, enumerable: true, configurable: false});
  const refusals = [['open', null], ['alert', undefined], ['confirm', false],
                    ['prompt', null], ['print', undefined]];
  for (const [name, answer] of refusals) {
    const refused = function () { return answer; };
    for (let object = window; object !== null; object = getPrototypeOf(object)) {
      if (object === window || hasOwn(object, name)) fix(object, name, refused);
    }
  }
  // document.open with a window's three arguments is window.open.
  const documentOpen = Document.prototype.open;
  fix(Document.prototype, 'open', function open(...args) {
    return args.length > 2 ? null : apply(documentOpen, this, args);
  });
})())js";

// Run in our own world, which the page cannot see or change: our listeners
// come first for every key and button the user presses in the document,
// and the page cannot take them away or stop the event before them.
constexpr const char* kReportScript = R"js((report) => {
  for (const type of ['pointerdown', 'mousedown', 'keydown']) {
    addEventListener(type, (event) => { if (event.isTrusted) report(); }, true);
  }
})js";

// Run in our own world in the top frame's document of the site: where a
// document of the site sends the top frame, and whether by a form. The
// engine fires "navigate" at the top frame's own window only for a
// navigation that a document of the same origin starts, before it asks the
// view about it. A step through the history is the view's to tell.
constexpr const char* kNavigationScript = R"js((report) => {
  if (typeof navigation === 'undefined') return;
  navigation.addEventListener('navigate', (event) => {
    if (event.navigationType !== 'traverse') {
      report(event.destination.url, event.formData !== null);
    }
  });
})js";

constexpr const char* kWorldName = "zolvat-frames";

using ContextPtr = GObjectPtr<JSCContext>;
using ValuePtr = GObjectPtr<JSCValue>;

}  // namespace

FrameGuard::FrameGuard(WebKitWebExtension* extension, const std::string& origin)
    : extension_(extension), world_(AdoptGObject(webkit_script_world_new_with_name(kWorldName))) {
  try {
    site_.emplace(origin);
  } catch (const std::exception& error) {
    Warn(std::string(error.what()) + "; no document is taken for the site's");
  }
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(&FrameGuard::OnWindowObjectCleared), this);
}

void FrameGuard::OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page,
                                       WebKitFrame* frame, gpointer self) {
  try {
    static_cast<FrameGuard*>(self)->Guard(world, page, frame);
  } catch (const std::exception& error) {
    Warn(std::string("cannot guard a frame: ") + error.what());
  }
}

void FrameGuard::Guard(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame) {
  const ContextPtr own(webkit_frame_get_js_context_for_script_world(frame, world_.get()));
  const bool site = IsSite(own.get());
  if (!site) {
    const ContextPtr pages(webkit_frame_get_js_context_for_script_world(frame, world));
    Evaluate(pages.get(), kGuardScript,
             "take from a document of another site what it may not have");
  }
  ReportActions(own.get(), page, site);
  if (site && webkit_frame_is_main_frame(frame)) {
    ReportNavigations(own.get(), page);
  }
}

void FrameGuard::ReportNavigations(JSCContext* own, WebKitWebPage* page) {
  // The function owns the reporter from here on.
  const ValuePtr report(jsc_value_new_function(
      own, nullptr, G_CALLBACK(&FrameGuard::ReportNavigation),
      new Reporter{extension_, webkit_web_page_get_id(page), true},
      [](gpointer data) { delete static_cast<Reporter*>(data); }, G_TYPE_NONE, 2, G_TYPE_STRING,
      G_TYPE_BOOLEAN));
  Install(own, kNavigationScript, report.get(), "follow the site's navigations");
}

void FrameGuard::ReportNavigation(const char* uri, gboolean form, Reporter* reporter) {
  WebKitWebPage* page = webkit_web_extension_get_page(reporter->extension, reporter->page);
  if (page == nullptr || uri == nullptr) {
    return;
  }
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(frames::kSiteNavigatesTop, g_variant_new("(sb)", uri, form)),
      nullptr, nullptr, nullptr);
}

bool FrameGuard::IsSite(WebKitFrame* frame) const {
  const ContextPtr own(webkit_frame_get_js_context_for_script_world(frame, world_.get()));
  return IsSite(own.get());
}

bool FrameGuard::IsSite(JSCContext* own) const {
  if (!site_.has_value()) {
    return false;
  }
  // The document's origin, as the engine judges it: an about:blank or
  // srcdoc document has the origin of the one that made it, a data: or
  // sandboxed one none ("null").
  const ValuePtr origin(jsc_context_evaluate(own, "self.origin", -1));
  const CharPtr text(origin != nullptr ? jsc_value_to_string(origin.get()) : nullptr);
  return text != nullptr && site_->Contains(std::string(text.get()) + "/");
}

void FrameGuard::ReportActions(JSCContext* own, WebKitWebPage* page, bool site) {
  // The function owns the reporter from here on.
  const ValuePtr report(jsc_value_new_function(
      own, nullptr, G_CALLBACK(&FrameGuard::Report),
      new Reporter{extension_, webkit_web_page_get_id(page), site},
      [](gpointer data) { delete static_cast<Reporter*>(data); }, G_TYPE_NONE, 0));
  Install(own, kReportScript, report.get(), "follow the user's actions in a frame");
}

void FrameGuard::Install(JSCContext* own, const char* script, JSCValue* report, const char* what) {
  const ValuePtr install(jsc_context_evaluate(own, script, -1));
  if (install == nullptr || !jsc_value_is_function(install.get())) {
    Warn(std::string("cannot ") + what);
    jsc_context_clear_exception(own);
    return;
  }
  const ValuePtr done(jsc_value_function_call(install.get(), JSC_TYPE_VALUE, report, G_TYPE_NONE));
  WarnOfException(own, what);
}

void FrameGuard::Report(Reporter* reporter) {
  WebKitWebPage* page = webkit_web_extension_get_page(reporter->extension, reporter->page);
  if (page == nullptr) {
    return;  // The page has gone; so has what the action was for.
  }
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(frames::kUserAction, g_variant_new_boolean(reporter->site)),
      nullptr, nullptr, nullptr);
}

void FrameGuard::Evaluate(JSCContext* context, const char* script, const char* what) {
  const ValuePtr result(jsc_context_evaluate(context, script, -1));
  WarnOfException(context, what);
}

void FrameGuard::WarnOfException(JSCContext* context, const char* what) {
  if (JSCException* exception = jsc_context_get_exception(context)) {
    Warn(std::string("cannot ") + what + ": " + jsc_exception_get_message(exception));
    jsc_context_clear_exception(context);
  }
}

}  // namespace platform
