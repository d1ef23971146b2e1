#pragma once

#include "platform/glib/GLibPtr.h"

#include <webkit2/webkit2.h>

#include <functional>

namespace platform {

// Waits until the view has read every report its web process sent before
// now. The engine asks some things of the view (printing) by a message of
// its own that can be read before the page's report of the same ask, sent
// just before it: the two come in one order but are handed on by separate
// queues, and under load the ask overtakes the report. A message to the
// page and its answer travel the reports' way, behind them, so once the
// answer is read, so is every report sent before it. Dropping the barrier
// drops what it would have called.
class ReportsBarrier {
 public:
  explicit ReportsBarrier(WebKitWebView* view);
  ReportsBarrier(const ReportsBarrier&) = delete;
  ReportsBarrier& operator=(const ReportsBarrier&) = delete;
  ~ReportsBarrier();

  // Calls then once the reports sent before now are read, or once the page
  // can answer no more (its process ended): what has not come by then
  // will not.
  void After(std::function<void()> then);

 private:
  static void OnAnswered(GObject* view, GAsyncResult* result, gpointer data);

  WebKitWebView* view_;
  GObjectPtr<GCancellable> cancellable_;
};

}  // namespace platform
