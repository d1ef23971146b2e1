#pragma once

#include <glib-object.h>

#include <memory>

namespace platform {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

// Owns one reference to a GObject of the C APIs (WebKitGTK, GIO).
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already holds (a "transfer full" return).
template <typename T>
GObjectPtr<T> AdoptGObject(T* object) {
  return GObjectPtr<T>(object);
}

// Adds a reference of our own, sinking a floating one.
template <typename T>
GObjectPtr<T> RetainGObject(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref_sink(object)));
}

}  // namespace platform
