#pragma once

#include <glib.h>

#include <memory>

namespace platform {

struct GVariantUnref {
  void operator()(GVariant* value) const { g_variant_unref(value); }
};
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct GCharFree {
  void operator()(gchar* text) const { g_free(text); }
};

// Owners of the GLib values the D-Bus calls hand over ("transfer full").
using VariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using CharPtr = std::unique_ptr<gchar, GCharFree>;

}  // namespace platform
