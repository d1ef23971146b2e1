#pragma once

#include <webkit2/webkit2.h>

namespace testing_support {

// The engine's requests to print a page, of every view, counted while this
// is there. Those of the view given are answered as done: the engine's own
// answer would be a print dialog that waits for the user. A print dialog the
// program shows itself (for a print asked before the page's report of it
// was read) is cancelled as it maps, for the same reason.
class PrintRequests {
 public:
  explicit PrintRequests(WebKitWebView* answered);
  PrintRequests(const PrintRequests&) = delete;
  PrintRequests& operator=(const PrintRequests&) = delete;
  ~PrintRequests();

  int Count() const { return count_; }

 private:
  static gboolean OnPrint(GSignalInvocationHint*, guint, const GValue*, gpointer self);
  static gboolean OnMap(GSignalInvocationHint*, guint, const GValue* values, gpointer);

  int count_ = 0;
  // Set to nullptr by GObject when the view goes first.
  WebKitWebView* answered_;
  gulong answer_;
  guint signal_;
  gulong hook_;
  guint mapSignal_;
  gulong mapHook_;
};

}  // namespace testing_support
