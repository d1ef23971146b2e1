/*
 * Keeps on the view the address of a load about to start; a navigation without an address leaves
 * that mark alone.
 */
#include "platform/browser/site/ProgramLoads.h"

#include "platform/browser/site/ViewMark.h"

namespace platform::program_loads {

namespace {

constexpr ViewMark kLoadMark("zolvat-program-load");

}  // namespace

void Expect(WebKitWebView* view, const std::string& uri) { kLoadMark.Set(view, uri); }

bool Take(WebKitWebView* view, const char* uri) {
  return uri != nullptr && kLoadMark.Take(view, uri);
}

}  // namespace platform::program_loads
