#pragma once

#include <webkit2/webkit2.h>

#include <vector>

namespace platform::history_steps {

// A step back or forward through a view's history that the user asks of the
// program (its buttons and keys). The engine asks about a step that a
// page's history.back() takes in the same words; only the user's own step
// may go into a page of another site that the view showed in a flow.
void Back(WebKitWebView* view);
void Forward(WebKitWebView* view);

// Whether the user asked the view for a step that has not come yet; then
// it is taken.
bool TakeUsersStep(WebKitWebView* view);

// The view's top frame committed a document: a step asked before it is
// over.
void Forget(WebKitWebView* view);

// The view's history: its current entry (if any), those behind it and
// those ahead of it. The list owns them.
std::vector<WebKitBackForwardListItem*> Entries(WebKitWebView* view);

}  // namespace platform::history_steps
