#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <optional>
#include <string>

namespace testing_support {

// Looks into a web view the way a test needs: what it shows and whether it
// has finished loading it.
std::string UriOf(WebKitWebView* view);
[[nodiscard]] bool WaitForLoaded(WebKitWebView* view, const std::string& uri,
                                 std::chrono::milliseconds timeout);
// Runs a script in the page and gives its result as text; nothing when the
// script fails or the time runs out.
std::optional<std::string> Evaluate(WebKitWebView* view, const std::string& script,
                                    std::chrono::milliseconds timeout);

}  // namespace testing_support
