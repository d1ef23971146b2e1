#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace platform {

// A mark the program puts on a view just before it asks the engine for
// something (a load, a step through the history) that the engine then asks
// the view about in the same words as about what a page asks for: the mark
// tells the program's own apart. The engine asks at once; a mark older
// than that is one it never asked about, and a page's own later request
// must not pass for it.
class ViewMark {
 public:
  // name: the mark's own, one per kind of request.
  explicit constexpr ViewMark(const char* name) : name_(name) {}

  // what: the address asked for, or empty where any will do.
  void Set(WebKitWebView* view, const std::string& what = {}) const;
  // Whether the view is marked for what (nullptr: for anything), recently
  // enough; a mark that matches is taken.
  bool Take(WebKitWebView* view, const char* what = nullptr) const;
  void Clear(WebKitWebView* view) const;

 private:
  GQuark Quark() const { return g_quark_from_static_string(name_); }

  const char* name_;
};

}  // namespace platform
