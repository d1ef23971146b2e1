/*
 * Starts the user's own history steps and marks the view first, so that the engine's later
 * question about the navigation can be told from a page's step. TakeUsersStep uses the mark up,
 * and Forget drops one still there when a document commits.
 */
#include "platform/browser/site/HistorySteps.h"

#include "platform/browser/site/ViewMark.h"
#include "platform/glib/GLibPtr.h"

namespace platform::history_steps {

namespace {

constexpr ViewMark kStepMark("zolvat-users-history-step");

void AddAll(GList* items, std::vector<WebKitBackForwardListItem*>& entries) {
  // The engine gives away the list's cells but not the entries, so only the cells are freed here.
  const CPtr<GList, g_list_free> owned(items);
  for (GList* item = items; item != nullptr; item = item->next) {
    entries.push_back(WEBKIT_BACK_FORWARD_LIST_ITEM(item->data));
  }
}

}  // namespace

void Back(WebKitWebView* view) {
  // Without this check, a step that cannot happen would leave a mark that a page's later step
  // could use.
  if (webkit_web_view_can_go_back(view)) {
    kStepMark.Set(view);
    webkit_web_view_go_back(view);
  }
}

void Forward(WebKitWebView* view) {
  if (webkit_web_view_can_go_forward(view)) {
    kStepMark.Set(view);
    webkit_web_view_go_forward(view);
  }
}

bool TakeUsersStep(WebKitWebView* view) { return kStepMark.Take(view); }

void Forget(WebKitWebView* view) { kStepMark.Clear(view); }

std::vector<WebKitBackForwardListItem*> Entries(WebKitWebView* view) {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view);
  std::vector<WebKitBackForwardListItem*> entries;
  if (WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(history)) {
    entries.push_back(current);
  }
  AddAll(webkit_back_forward_list_get_back_list(history), entries);
  AddAll(webkit_back_forward_list_get_forward_list(history), entries);
  return entries;
}

}  // namespace platform::history_steps
