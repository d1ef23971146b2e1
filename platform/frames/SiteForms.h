#pragma once

#include "platform/frames/FrameGuard.h"

#include <webkit2/webkit-web-extension.h>

namespace platform {

// Tells the view of each page when a document of the site submits a form
// to the top frame, by a click or by a script: the site's own way through
// another site (a card payment's confirmation at the bank, say), which the
// view shows in its pane rather than stopping it. The view cannot tell
// this itself: the engine asks it about a form's navigation without saying
// which frame's document sent the form.
class SiteForms {
 public:
  SiteForms(WebKitWebExtension* extension, const FrameGuard& guard);
  SiteForms(const SiteForms&) = delete;
  SiteForms& operator=(const SiteForms&) = delete;

 private:
  struct Watch {
    SiteForms* forms;
    guint64 page;
  };

  static void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer self);
  static void OnWillSubmit(WebKitWebFormManager*, JSCValue* form, WebKitFrame* source,
                           WebKitFrame* target, gpointer watch);
  void Submitting(guint64 page, JSCValue* form, WebKitFrame* source, WebKitFrame* target) const;

  WebKitWebExtension* extension_;
  const FrameGuard& guard_;
};

}  // namespace platform
