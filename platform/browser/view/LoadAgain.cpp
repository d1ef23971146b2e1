#include "platform/browser/view/LoadAgain.h"

#include "platform/browser/site/ProgramAsks.h"
#include "platform/glib/CallbackGuard.h"

#include <glibmm/main.h>

#include <algorithm>

namespace platform {

LoadAgain::LoadAgain(WebKitWebView* view)
    : view_(view),
      // GIO's own, for the whole process; it is never freed.
      monitor_(g_network_monitor_get_default()),
      monitorHandlers_(monitor_),
      networkAvailable_(g_network_monitor_get_network_available(monitor_) != FALSE) {
  monitorHandlers_.Connect("network-changed", G_CALLBACK(&LoadAgain::OnNetworkChanged), this);
}

LoadAgain::~LoadAgain() { timer_.disconnect(); }

void LoadAgain::LoadFailed() {
  loadFailed_ = true;
  armed_ = true;
  timer_.disconnect();
  // A timer of milliseconds: one of whole seconds may come up to a second
  // early, to share the wake-up with others.
  const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(Pause());
  timer_ = Glib::signal_timeout().connect(sigc::mem_fun(*this, &LoadAgain::TryNow),
                                          static_cast<unsigned int>(pause.count()));
  Log("tries again in " + std::to_string(pause.count()) + " ms");
}

void LoadAgain::LoadChanged(WebKitLoadEvent event, bool ours) {
  if (event == WEBKIT_LOAD_STARTED) {
    loadIsOurs_ = ours;
    loadFailed_ = false;
    if (!ours) {
      Disarm();
    }
  } else if (event == WEBKIT_LOAD_FINISHED && !loadIsOurs_ && !loadFailed_) {
    // The service delivered: the next failure starts with a short pause.
    tries_ = 0;
  }
}

std::chrono::seconds LoadAgain::Pause() const {
  const int doublings = std::min(tries_, 5);
  return std::min(kFirstPause * (1 << doublings), kLongestPause);
}

void LoadAgain::Disarm() {
  armed_ = false;
  timer_.disconnect();
}

bool LoadAgain::TryNow() {
  timer_.disconnect();
  if (!armed_) {
    return false;
  }
  // Without a network the try would fail: the monitor says when it is back.
  if (!g_network_monitor_get_network_available(monitor_)) {
    Log("waits for the network");
    return false;
  }
  Disarm();
  ++tries_;
  Log("tries again");
  // Our page has the failed page's address: a reload asks for that page.
  program_asks::Reload(view_);
  return false;
}

void LoadAgain::Log(const std::string& decision) const {
  const char* uri = webkit_web_view_get_uri(view_);
  g_log(kLogDomain, G_LOG_LEVEL_DEBUG, "%s: %s", uri != nullptr ? uri : "", decision.c_str());
}

void LoadAgain::OnNetworkChanged(GNetworkMonitor*, gboolean available, gpointer self) {
  Guarded([&] {
    auto* loadAgain = static_cast<LoadAgain*>(self);
    const bool back = available != FALSE && !loadAgain->networkAvailable_;
    loadAgain->networkAvailable_ = available != FALSE;
    if (back) {
      // Tries without a network say nothing of the service.
      loadAgain->tries_ = 0;
    }
    // A network that came back or changed may reach the service now.
    if (available != FALSE && loadAgain->armed_) {
      loadAgain->TryNow();
    }
  });
}

}  // namespace platform
