/*
 * Stores at most one timed mark per name on the view object itself, which owns and frees it, so
 * that a request can be matched to it once.
 */
#include "platform/browser/site/ViewMark.h"

namespace platform {

namespace {

constexpr gint64 kMarkLifetimeMicroseconds = gint64{2} * G_USEC_PER_SEC;

struct Mark {
  std::string what;
  gint64 setAt;
};

}  // namespace

void ViewMark::Set(WebKitWebView* view, const std::string& what) const {
  g_object_set_qdata_full(G_OBJECT(view), Quark(), new Mark{what, g_get_monotonic_time()},
                          [](gpointer mark) { delete static_cast<Mark*>(mark); });
}

bool ViewMark::Take(WebKitWebView* view, const char* what) const {
  const auto* mark = static_cast<const Mark*>(g_object_get_qdata(G_OBJECT(view), Quark()));
  if (mark == nullptr || (what != nullptr && mark->what != what)) {
    // A mark for another address stays in place for its own request.
    return false;
  }
  // Worked out before Clear, which frees the mark; a stale match is removed too.
  const bool recent = g_get_monotonic_time() - mark->setAt < kMarkLifetimeMicroseconds;
  Clear(view);
  return recent;
}

void ViewMark::Clear(WebKitWebView* view) const {
  g_object_set_qdata(G_OBJECT(view), Quark(), nullptr);
}

}  // namespace platform
