#include "platform/frames/ViewReports.h"

namespace platform::view_reports {

void Send(WebKitWebExtension* extension, guint64 pageId, const FrameReport& report) {
  WebKitWebPage* page = webkit_web_extension_get_page(extension, pageId);
  if (page == nullptr) {
    return;  // The page has gone; so has what the report was about.
  }
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(FrameReport::kMessageName, report.Encode()), nullptr, nullptr,
      nullptr);
}

}  // namespace platform::view_reports
