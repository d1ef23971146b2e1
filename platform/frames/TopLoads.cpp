/*
 * Passes each change of a page's address to that page's view as a TopLoad report.
 */
#include "platform/frames/TopLoads.h"

#include "platform/frames/ViewReports.h"

namespace platform {

TopLoads::TopLoads(WebKitWebExtension* extension) : extension_(extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(&TopLoads::OnPageCreated), this);
}

void TopLoads::OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer self) {
  // Neither handler is ever disconnected, so this object has to outlive the extension and its
  // pages.
  g_signal_connect(page, "notify::uri", G_CALLBACK(&TopLoads::OnAddressChanged), self);
}

void TopLoads::OnAddressChanged(WebKitWebPage* page, GParamSpec*, gpointer self) {
  const char* uri = webkit_web_page_get_uri(page);
  FrameReport report;
  report.kind = FrameReport::Kind::TopLoad;
  // A null address is reported as an empty one.
  report.address = uri != nullptr ? uri : "";
  view_reports::Send(static_cast<TopLoads*>(self)->extension_, webkit_web_page_get_id(page),
                     report);
}

}  // namespace platform
