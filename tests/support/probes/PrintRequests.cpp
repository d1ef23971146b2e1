/*
 * Counts print requests through an emission hook, which sees the "print" signal of every view,
 * while a handler on the one given view returns TRUE so that the engine opens no dialog for it. A
 * second hook, on "map", cancels GTK print dialogs from an idle callback that holds its own
 * reference to the dialog.
 */
#include "PrintRequests.h"

#include <gtk/gtkunixprint.h>

namespace testing_support {

// Members initialize in the header's order, so each signal id is known before its hook is added.
PrintRequests::PrintRequests(WebKitWebView* answered)
    : answered_(answered),
      answer_(g_signal_connect(
          answered, "print",
          G_CALLBACK(+[](WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }),
          nullptr)),
      signal_(g_signal_lookup("print", WEBKIT_TYPE_WEB_VIEW)),
      hook_(g_signal_add_emission_hook(signal_, 0, &PrintRequests::OnPrint, this, nullptr)),
      mapSignal_(g_signal_lookup("map", GTK_TYPE_WIDGET)),
      mapHook_(g_signal_add_emission_hook(mapSignal_, 0, &PrintRequests::OnMap, nullptr, nullptr)) {
  g_object_add_weak_pointer(G_OBJECT(answered_), reinterpret_cast<gpointer*>(&answered_));
}

PrintRequests::~PrintRequests() {
  // The hook holds a bare pointer to this object and must not outlive it.
  g_signal_remove_emission_hook(signal_, hook_);
  g_signal_remove_emission_hook(mapSignal_, mapHook_);
  if (answered_ != nullptr) {
    g_signal_handler_disconnect(answered_, answer_);
    g_object_remove_weak_pointer(G_OBJECT(answered_), reinterpret_cast<gpointer*>(&answered_));
  }
}

gboolean PrintRequests::OnPrint(GSignalInvocationHint*, guint, const GValue*, gpointer self) {
  ++static_cast<PrintRequests*>(self)->count_;
  // TRUE keeps the hook installed for the next emission.
  return TRUE;
}

gboolean PrintRequests::OnMap(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  auto* widget = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (GTK_IS_PRINT_UNIX_DIALOG(widget)) {
    // Answered from the dialog's own main loop, once it waits in it.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer dialog) {
          gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
          return G_SOURCE_REMOVE;
        },
        g_object_ref(widget), g_object_unref);
  }
  return TRUE;
}

}  // namespace testing_support
