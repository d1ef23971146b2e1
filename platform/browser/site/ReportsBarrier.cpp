/*
 * Sends the page an empty message and runs the caller's function when the reply is read; all waits
 * of one barrier share its cancellable, so destroying it cancels them together.
 */
#include "platform/browser/site/ReportsBarrier.h"

#include "platform/browser/site/FrameReport.h"
#include "platform/glib/CallbackGuard.h"

#include <memory>
#include <utility>

namespace platform {

ReportsBarrier::ReportsBarrier(WebKitWebView* view)
    : view_(view), cancellable_(AdoptGObject(g_cancellable_new())) {}

ReportsBarrier::~ReportsBarrier() { g_cancellable_cancel(cancellable_.get()); }

void ReportsBarrier::After(std::function<void()> then) {
  // The heap copy of the function passes to OnAnswered, which frees it on every path.
  webkit_web_view_send_message_to_page(
      view_, webkit_user_message_new(FrameReport::kBarrierName, nullptr), cancellable_.get(),
      &ReportsBarrier::OnAnswered, new std::function<void()>(std::move(then)));
}

void ReportsBarrier::OnAnswered(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::function<void()>> then(static_cast<std::function<void()>*>(data));
  GError* error = nullptr;
  const GObjectPtr<WebKitUserMessage> answer(
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error));
  const ErrorPtr failure(error);
  // Only cancelling skips the call: any other error, such as a page that cannot answer, still runs
  // it.
  if (failure != nullptr && g_error_matches(failure.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    return;  // The barrier has gone, and whoever waited on it.
  }
  Guarded([&] { (*then)(); });
}

}  // namespace platform
