#include "platform/browser/site/ProgramLoads.h"

namespace platform::program_loads {

namespace {

// The engine asks about the load at once; an older mark is one it never
// asked about (stopped before it began), and a page's own load of the same
// address later must not pass for it.
constexpr gint64 kLoadLifetimeMicroseconds = gint64{2} * G_USEC_PER_SEC;

struct Load {
  std::string uri;
  gint64 askedAt;
};

GQuark LoadMark() { return g_quark_from_static_string("zolvat-program-load"); }

}  // namespace

void Expect(WebKitWebView* view, const std::string& uri) {
  g_object_set_qdata_full(G_OBJECT(view), LoadMark(), new Load{uri, g_get_monotonic_time()},
                          [](gpointer load) { delete static_cast<Load*>(load); });
}

bool Take(WebKitWebView* view, const char* uri) {
  const auto* load = static_cast<const Load*>(g_object_get_qdata(G_OBJECT(view), LoadMark()));
  if (load == nullptr || uri == nullptr || load->uri != uri) {
    return false;
  }
  const bool recent = g_get_monotonic_time() - load->askedAt < kLoadLifetimeMicroseconds;
  g_object_set_qdata(G_OBJECT(view), LoadMark(), nullptr);
  return recent;
}

}  // namespace platform::program_loads
