#pragma once

#include <webkit2/webkit-web-extension.h>

namespace platform {

// Answers each page's view when it asks whether the page's reports before
// now have reached it: the answer goes the reports' way, after them.
class BarrierAnswers {
 public:
  explicit BarrierAnswers(WebKitWebExtension* extension);
  BarrierAnswers(const BarrierAnswers&) = delete;
  BarrierAnswers& operator=(const BarrierAnswers&) = delete;

 private:
  static void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer);
  static gboolean OnMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer);
};

}  // namespace platform
