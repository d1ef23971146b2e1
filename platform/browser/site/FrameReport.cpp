/*
 * Packs a report into a GVariant tuple of byte, boolean, string and boolean, and unpacks it again,
 * refusing a tuple of another type.
 */
#include "platform/browser/site/FrameReport.h"

namespace platform {

namespace {

constexpr const char* kShape = "(ybsb)";
// The same, the address read in place.
constexpr const char* kShapeRead = "(yb&sb)";
// Must stay the last enumerator of Kind: Decode takes 6 (Print) and refuses 7.
constexpr guint8 kLastKind = static_cast<guint8>(FrameReport::Kind::Print);

}  // namespace

GVariant* FrameReport::Encode() const {
  return g_variant_new(kShape, static_cast<guint8>(kind), speaks, address.c_str(), form);
}

std::optional<FrameReport> FrameReport::Decode(GVariant* parameters) {
  if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE(kShape))) {
    return std::nullopt;
  }
  guint8 kind = 0;
  gboolean speaks = FALSE;
  const gchar* address = nullptr;
  gboolean form = FALSE;
  g_variant_get(parameters, kShapeRead, &kind, &speaks, &address, &form);
  if (kind > kLastKind) {
    return std::nullopt;
  }
  FrameReport report;
  // Copied, since the address read in place points into parameters.
  report.address = address != nullptr ? address : "";
  report.kind = static_cast<Kind>(kind);
  report.speaks = speaks != FALSE;
  report.form = form != FALSE;
  return report;
}

}  // namespace platform
