#pragma once

#include "platform/browser/site/FrameReport.h"

#include <webkit2/webkit-web-extension.h>

namespace platform::view_reports {

// Tells the page's view what the report says; a page that has gone has no
// view to tell.
void Send(WebKitWebExtension* extension, guint64 pageId, const FrameReport& report);

}  // namespace platform::view_reports
