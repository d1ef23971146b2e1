#pragma once

#include "platform/browser/site/FrameReport.h"
#include "platform/browser/site/Site.h"
#include "platform/frames/ExtensionScripts.h"
#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit-web-extension.h>

#include <optional>
#include <string>

namespace platform {

// Inside each web process, for every document as the engine makes its
// global object, before any of its scripts run: tells whether it speaks
// for the service (it is of the site, and so is every frame above it), and
// then
// - takes from a document that does not what such a document may not have
//   (new windows, boxes, printing, the question before leaving) and, if it
//   is of the site's origin all the same, makes it another origin for the
//   service's documents (scripts/guard.js);
// - has a document that does tell the view what it asks for beyond its
//   page (scripts/asks.js), and, in the top frame, where it sends the top
//   frame (scripts/navigations.js);
// - reports each of the user's actions in any document, saying whether it
//   speaks for the service (scripts/actions.js).
// The view decides by these reports who asks (ViewEvidence): what no
// document of the service told of is refused.
class FrameGuard {
 public:
  // origin: the site's, as the program was built for it. Without a usable
  // origin no document speaks for the service.
  FrameGuard(WebKitWebExtension* extension, const std::string& origin,
             const ExtensionScripts& scripts);
  FrameGuard(const FrameGuard&) = delete;
  FrameGuard& operator=(const FrameGuard&) = delete;

 private:
  struct Facts {
    bool site = false;    // the document is of the site's origin
    bool speaks = false;  // and so is every frame above it
  };
  // What a script's report is about, owned by the function it calls.
  struct Reporter {
    WebKitWebExtension* extension;
    guint64 page;
    bool speaks;
  };

  static void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page,
                                    WebKitFrame* frame, gpointer self);
  void Guard(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame);
  Facts FactsOf(JSCContext* own) const;
  bool IsSite(const std::string& origin) const;

  // The report functions the scripts call, on the document's thread.
  static void ReportAction(Reporter* reporter);
  static void ReportNavigation(const char* address, gboolean form, Reporter* reporter);
  static void ReportAsk(const char* kind, const char* address, Reporter* reporter);
  static void Send(const Reporter& reporter, FrameReport report);

  // Runs the script, a function, in the context, with the argument.
  void Run(JSCContext* context, const char* script, JSCValue* argument, const char* what) const;
  // A report function in the context that calls callback with the reporter
  // and arguments of these types.
  static GObjectPtr<JSCValue> ReportFunction(JSCContext* context, GCallback callback,
                                             const Reporter& reporter,
                                             std::initializer_list<GType> types);
  // Tells of the exception a script of ours left in the context, if any.
  static void WarnOfException(JSCContext* context, const char* what);

  WebKitWebExtension* extension_;
  const ExtensionScripts& scripts_;
  std::optional<Site> site_;
  // Our own script world: the page's scripts see nothing of it.
  GObjectPtr<WebKitScriptWorld> world_;
};

}  // namespace platform
