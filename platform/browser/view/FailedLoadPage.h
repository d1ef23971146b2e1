#pragma once

#include "platform/glib/SignalHandlers.h"

#include <webkit2/webkit2.h>

#include <map>
#include <string>

namespace platform {

// What a view shows when its page cannot be loaded: the service cannot be
// reached, its name does not resolve, the connection breaks, or its
// certificate is refused. A short page of ours, stored with the program,
// says so in plain words, with the host and the engine's reason, and has a
// button that asks for the page again; nothing on it gets past a refused
// certificate. It takes the failed page's address, so that a reload asks
// for that page.
class FailedLoadPage {
 public:
  // html: the page of ours, which stays the caller's.
  FailedLoadPage(WebKitWebView* view, const std::string& html);
  FailedLoadPage(const FailedLoadPage&) = delete;
  FailedLoadPage& operator=(const FailedLoadPage&) = delete;

  // A load of the view failed: returns whether the failure is one to tell
  // the user of, and then our page takes the page's place.
  bool TakeFailedLoad(const char* uri, const GError* error);
  // Told of each load event of the view: returns whether the load is that
  // of our page.
  bool LoadChanged(WebKitLoadEvent event);

  // The page with each {{name}} replaced by its value, made safe as text.
  static std::string Fill(const std::string& html,
                          const std::map<std::string, std::string>& values);

 private:
  static gboolean OnCertificateRefused(WebKitWebView*, gchar* uri, GTlsCertificate*,
                                       GTlsCertificateFlags, gpointer self);
  // Whether the failure is one to tell the user about, not a load that was
  // stopped or handed on (to the downloads, say).
  static bool Tells(const GError* error);
  void Show(const std::string& uri, const std::string& failure, const std::string& reason);

  WebKitWebView* view_;
  const std::string& html_;
  // Our pages asked for whose loads have not started yet.
  int ownLoadsToCome_ = 0;
  bool loadIsOwn_ = false;
  SignalHandlers handlers_;
};

}  // namespace platform
