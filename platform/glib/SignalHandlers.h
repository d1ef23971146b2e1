#pragma once

#include "platform/glib/GLibPtr.h"

#include <glib-object.h>

#include <vector>

namespace platform {

// The handlers one of our objects connects to the signals of one GObject of
// the C APIs, disconnected when our object goes: the engine may keep the
// GObject alive after that, and must not call into an object that is gone.
// Holds a reference, so the GObject outlives its handlers.
class SignalHandlers {
 public:
  explicit SignalHandlers(gpointer instance)
      : instance_(static_cast<GObject*>(g_object_ref(instance))) {}
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;
  ~SignalHandlers() {
    for (gulong id : ids_) {
      // Destroying a widget disconnects every handler of it already.
      if (g_signal_handler_is_connected(instance_.get(), id)) {
        g_signal_handler_disconnect(instance_.get(), id);
      }
    }
  }

  void Connect(const char* signal, GCallback handler, gpointer data) {
    ids_.push_back(g_signal_connect(instance_.get(), signal, handler, data));
  }

 private:
  GObjectPtr<GObject> instance_;
  std::vector<gulong> ids_;
};

}  // namespace platform
