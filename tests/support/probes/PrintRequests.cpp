#include "PrintRequests.h"

namespace testing_support {

PrintRequests::PrintRequests(WebKitWebView* answered)
    : answered_(answered),
      answer_(g_signal_connect(
          answered, "print",
          G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }),
          nullptr)),
      signal_(g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW)),
      hook_(g_signal_add_emission_hook(signal_, 0, &PrintRequests::OnPrint, this, nullptr)) {
  g_object_add_weak_pointer(G_OBJECT(answered_), reinterpret_cast<gpointer*>(&answered_));
}

PrintRequests::~PrintRequests() {
  g_signal_remove_emission_hook(signal_, hook_);
  if (answered_ != nullptr) {
    g_signal_handler_disconnect(answered_, answer_);
    g_object_remove_weak_pointer(G_OBJECT(answered_), reinterpret_cast<gpointer*>(&answered_));
  }
}

gboolean PrintRequests::OnPrint(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
  ++static_cast<PrintRequests*>(self)->count_;
  return TRUE;
}

}  // namespace testing_support
