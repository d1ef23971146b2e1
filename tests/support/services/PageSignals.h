#pragma once

#include "TestSite.h"

#include <chrono>
#include <string>

namespace testing_support {

// What a page served by the test site tells the site of itself, for a test
// to wait on instead of a pause: put in the page, a script asks the site
// for kPath?signal=NAME once the page has got that far. The request is
// answered "404 Not Found" unless the test serves the path; the site counts
// it all the same.
class PageSignals {
 public:
  static constexpr const char* kPath = "/obm/page-signal";

  // A statement of script that tells the site NAME, for a page's script to
  // run once it has done what NAME says: its request goes to the engine's
  // network process after whatever the script asked of it before.
  static std::string Send(const std::string& name);
  // The page has been drawn: its second animation frame after its load has
  // begun, so the first frame with its content is painted, and a click on
  // the page reaches what it shows there.
  static std::string WhenDrawn(const std::string& name);

  // How many times the site has heard NAME.
  static int Count(const TestSite& site, const std::string& name);
  // Runs the test's main loop until the site has heard NAME `times` times.
  [[nodiscard]] static bool WaitFor(const TestSite& site, const std::string& name, int times,
                                    std::chrono::milliseconds timeout);
};

}  // namespace testing_support
