/*
 * Starts the loads, reloads and history steps that the program itself asks of a view. Each goes
 * through Expect first and only then to the engine, so the view's evidence already holds the
 * expectation when the engine asks about the navigation. A load is announced with its address, a
 * reload or a step without one.
 */
#include "platform/browser/site/ProgramAsks.h"

#include "platform/browser/site/ViewEvidence.h"

namespace platform::program_asks {

namespace {

// A bare view of the session has no evidence: nothing judges its pages.
void Expect(WebKitWebView* view, ViewEvidence::Own own, const std::string& address = {}) {
  if (ViewEvidence* evidence = ViewEvidence::Of(view)) {
    evidence->ExpectOwn(own, address);
  }
}

}  // namespace

void Load(WebKitWebView* view, const std::string& uri) {
  Expect(view, ViewEvidence::Own::Load, uri);
  webkit_web_view_load_uri(view, uri.c_str());
}

void LoadOurPage(WebKitWebView* view, const std::string& html, const std::string& uri) {
  Expect(view, ViewEvidence::Own::Load, uri);
  // The address serves twice: as the page's own and as the base for its relative links.
  webkit_web_view_load_alternate_html(view, html.c_str(), uri.c_str(), uri.c_str());
}

void Reload(WebKitWebView* view) {
  Expect(view, ViewEvidence::Own::Reload);
  webkit_web_view_reload(view);
}

void Back(WebKitWebView* view) {
  // Checked before Expect, so that no step is announced that the engine has no entry for.
  if (webkit_web_view_can_go_back(view)) {
    Expect(view, ViewEvidence::Own::Step);
    webkit_web_view_go_back(view);
  }
}

void Forward(WebKitWebView* view) {
  if (webkit_web_view_can_go_forward(view)) {
    Expect(view, ViewEvidence::Own::Step);
    webkit_web_view_go_forward(view);
  }
}

void GoTo(WebKitWebView* view, WebKitBackForwardListItem* item) {
  Expect(view, ViewEvidence::Own::Step);
  webkit_web_view_go_to_back_forward_list_item(view, item);
}

}  // namespace platform::program_asks
