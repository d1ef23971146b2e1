#pragma once

#include "platform/browser/site/Site.h"

#include <webkit2/webkit2.h>

#include <filesystem>

namespace platform {

// The program's web process extension (platform/frames): in every web
// process of the session it takes from the documents that do not speak for
// the service what they may not have, before their scripts run, and tells
// each view what its documents ask for and where the user's actions go
// (FrameReport.h). The engine loads it from its
// folder inside the sandbox.
class FramesExtension {
 public:
  // Has the context load the extension into each web process it starts,
  // with the site's origin. Throws an Exception when the extension is not
  // installed: without it, a page of another site would have the site's
  // powers.
  static void Load(WebKitWebContext* context, const Site& site);

  // The folder the extension is installed in, beside the program.
  static std::filesystem::path Folder();
};

}  // namespace platform
