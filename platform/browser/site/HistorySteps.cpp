#include "platform/browser/site/HistorySteps.h"

namespace platform::history_steps {

namespace {

// The engine asks about a step at once; a mark older than this is one the
// engine never took (a step on the last page of the history), and a page's
// own step later must not pass for it.
constexpr gint64 kStepLifetimeMicroseconds = gint64{2} * G_USEC_PER_SEC;

GQuark StepMark() { return g_quark_from_static_string("zolvat-users-history-step"); }

void Mark(WebKitWebView* view) {
  g_object_set_qdata(G_OBJECT(view), StepMark(),
                     GSIZE_TO_POINTER(static_cast<gsize>(g_get_monotonic_time())));
}

}  // namespace

void Back(WebKitWebView* view) {
  if (webkit_web_view_can_go_back(view)) {
    Mark(view);
    webkit_web_view_go_back(view);
  }
}

void Forward(WebKitWebView* view) {
  if (webkit_web_view_can_go_forward(view)) {
    Mark(view);
    webkit_web_view_go_forward(view);
  }
}

bool TakeUsersStep(WebKitWebView* view) {
  const auto markedAt =
      static_cast<gint64>(GPOINTER_TO_SIZE(g_object_steal_qdata(G_OBJECT(view), StepMark())));
  return markedAt != 0 && g_get_monotonic_time() - markedAt < kStepLifetimeMicroseconds;
}

void Forget(WebKitWebView* view) { g_object_set_qdata(G_OBJECT(view), StepMark(), nullptr); }

}  // namespace platform::history_steps
