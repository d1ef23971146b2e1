/*
 * Replies to one named message on each page: the constructor hooks page creation, and every page
 * created from then on gets a handler that sends back an empty message of the same name.
 */
#include "platform/frames/BarrierAnswers.h"

#include "platform/browser/site/FrameReport.h"

#include <cstring>

namespace platform {

BarrierAnswers::BarrierAnswers(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(&BarrierAnswers::OnPageCreated), nullptr);
}

void BarrierAnswers::OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(&BarrierAnswers::OnMessage), nullptr);
}

gboolean BarrierAnswers::OnMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  // Messages of other names are left to other handlers; returning TRUE here would end their
  // emission.
  if (std::strcmp(webkit_user_message_get_name(message), FrameReport::kBarrierName) != 0) {
    return FALSE;
  }
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(FrameReport::kBarrierName, nullptr));
  return TRUE;
}

}  // namespace platform
