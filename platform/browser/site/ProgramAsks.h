#pragma once

#include <webkit2/webkit2.h>

#include <string>

// What the program asks of a view itself: its first pages, Home, Refresh,
// our own pages and loading them again, and the user's steps back and
// forward with the picture buttons, keys and mouse buttons. The engine asks
// the view about each in the same words as about what a page asks for;
// each is told to the view's evidence first, so that the program's own are
// known, not guessed.
namespace platform::program_asks {

void Load(WebKitWebView* view, const std::string& uri);
// Our own page in the place of the page at uri, which it stands for.
void LoadOurPage(WebKitWebView* view, const std::string& html, const std::string& uri);
void Reload(WebKitWebView* view);
// Nothing where there is no such step.
void Back(WebKitWebView* view);
void Forward(WebKitWebView* view);
void GoTo(WebKitWebView* view, WebKitBackForwardListItem* item);

}  // namespace platform::program_asks
