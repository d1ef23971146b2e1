#pragma once

#include "platform/glib/SignalHandlers.h"

#include <sigc++/connection.h>
#include <sigc++/trackable.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

namespace platform {

// Brings a view back from our failed-load page by itself: a few seconds
// after the failure it loads the page again, and again after twice the
// pause each time the service still does not answer, up to a minute; the
// moment the desktop's network monitor says the network is back, it tries
// at once. While there is no network it does not try at all. It is armed
// only for a page the service did not deliver, never for a certificate the
// session refused, and any other load of the view (the user's, a link's)
// disarms it.
class LoadAgain : public sigc::trackable {
 public:
  static constexpr std::chrono::seconds kFirstPause{3};
  // The log domain of its decisions, "ADDRESS: tries again in N ms" as it
  // is armed, then "ADDRESS: tries again" or "ADDRESS: waits for the
  // network" as the pause ends: G_MESSAGES_DEBUG=zolvat-load-again shows
  // them on standard error, and a test reads them as the moment it decided.
  static constexpr const char* kLogDomain = "zolvat-load-again";
  static constexpr std::chrono::seconds kLongestPause{60};

  explicit LoadAgain(WebKitWebView* view);
  LoadAgain(const LoadAgain&) = delete;
  LoadAgain& operator=(const LoadAgain&) = delete;
  ~LoadAgain();

  // The view's load failed and our page takes its place: arms it.
  void LoadFailed();
  // ours: whether the load is that of our page.
  void LoadChanged(WebKitLoadEvent event, bool ours);

 private:
  static void OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self);
  std::chrono::seconds Pause() const;
  void Disarm();
  bool TryNow();
  void Log(const std::string& decision) const;

  WebKitWebView* view_;
  GNetworkMonitor* monitor_;
  SignalHandlers monitorHandlers_;
  bool networkAvailable_;
  bool armed_ = false;
  // Tries since the service last delivered a page.
  int tries_ = 0;
  bool loadIsOurs_ = false;
  bool loadFailed_ = false;
  sigc::connection timer_;
};

}  // namespace platform
