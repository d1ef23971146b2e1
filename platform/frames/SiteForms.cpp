/*
 * Hooks into each page as it is created and listens, in the guard's script world, for forms about
 * to be submitted. A submission counts only if it targets the main frame and comes from a document
 * the guard takes for the site's. The addresses it may lead to are then read by script and sent to
 * the page's view as a string array.
 */
#include "platform/frames/SiteForms.h"

#include "platform/base/Warning.h"
#include "platform/browser/site/FrameMessages.h"
#include "platform/glib/GLibPtr.h"

namespace platform {

namespace {

// In our own world: where the form goes, and where each of its buttons
// would send it instead; the engine says which one the user pressed only
// in the navigation itself.
constexpr const char* kTargetsScript = R"js((form) => {
  const targets = [form.action];
  for (const element of form.elements) {
    if (element.formAction && element.hasAttribute('formaction')) targets.push(element.formAction);
  }
  return targets;
})js";

using ValuePtr = GObjectPtr<JSCValue>;

}  // namespace

SiteForms::SiteForms(WebKitWebExtension* extension, const FrameGuard& guard)
    : extension_(extension), guard_(guard) {
  // The handler keeps a bare pointer to this object and is never disconnected, so the object must
  // outlive the extension's signals.
  g_signal_connect(extension, "page-created", G_CALLBACK(&SiteForms::OnPageCreated), this);
}

void SiteForms::OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer self) {
  auto* forms = static_cast<SiteForms*>(self);
  WebKitWebFormManager* manager = webkit_web_page_get_form_manager(page, forms->guard_.World());
  // Keeps the page's id rather than its pointer, to be looked up again at each submission. The
  // closure owns the Watch and deletes it when the handler goes.
  g_signal_connect_data(
      manager, "will-submit-form", G_CALLBACK(&SiteForms::OnWillSubmit),
      new Watch{forms, webkit_web_page_get_id(page)},
      [](gpointer watch, GClosure*) { delete static_cast<Watch*>(watch); },
      static_cast<GConnectFlags>(0));
}

void SiteForms::OnWillSubmit(WebKitWebFormManager*, JSCValue* form, WebKitFrame* source,
                             WebKitFrame* target, gpointer data) {
  // The caller is C code, which an exception must not unwind through.
  try {
    const auto* watch = static_cast<Watch*>(data);
    watch->forms->Submitting(watch->page, form, source, target);
  } catch (const std::exception& error) {
    Warn(std::string("cannot follow a form: ") + error.what());
  }
}

void SiteForms::Submitting(guint64 pageId, JSCValue* form, WebKitFrame* source,
                           WebKitFrame* target) const {
  if (target == nullptr || !webkit_frame_is_main_frame(target) || !guard_.IsSite(source)) {
    return;
  }
  WebKitWebPage* page = webkit_web_extension_get_page(extension_, pageId);
  JSCContext* context = jsc_value_get_context(form);
  const ValuePtr list(jsc_context_evaluate(context, kTargetsScript, -1));
  // A form to /pay with one button whose formaction is /later gives two addresses, /pay first.
  const ValuePtr targets(
      list != nullptr && jsc_value_is_function(list.get())
          ? jsc_value_function_call(list.get(), JSC_TYPE_VALUE, form, G_TYPE_NONE)
          : nullptr);
  if (page == nullptr || targets == nullptr || !jsc_value_is_array(targets.get())) {
    // Clears what a failed script left, so that it does not linger in the context.
    jsc_context_clear_exception(context);
    Warn("cannot tell where a form of the site goes");
    return;
  }
  GVariantBuilder addresses;
  g_variant_builder_init(&addresses, G_VARIANT_TYPE_STRING_ARRAY);
  const ValuePtr length(jsc_value_object_get_property(targets.get(), "length"));
  const int count = length != nullptr ? jsc_value_to_int32(length.get()) : 0;
  for (int index = 0; index < count; ++index) {
    const ValuePtr item(jsc_value_object_get_property_at_index(targets.get(), index));
    const CharPtr address(jsc_value_to_string(item.get()));
    // The "s" format takes no null, so an address that cannot be read goes as an empty string and
    // keeps its place.
    g_variant_builder_add(&addresses, "s", address != nullptr ? address.get() : "");
  }
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(frames::kSiteFormToTop, g_variant_builder_end(&addresses)),
      nullptr, nullptr, nullptr);
}

}  // namespace platform
