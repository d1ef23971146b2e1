/*
 * Writes the script by which a page reports a signal, and counts the reports among the requests
 * the site has recorded.
 */
#include "PageSignals.h"

#include "Wait.h"

#include <algorithm>

namespace testing_support {

namespace {

// The name goes in as it is, so it must need no escaping in a URL or a single-quoted script
// string.
std::string Query(const std::string& name) { return "signal=" + name; }

}  // namespace

std::string PageSignals::Send(const std::string& name) {
  return std::string("fetch('") + kPath + "?" + Query(name) + "', {cache: 'no-store'});";
}

std::string PageSignals::WhenDrawn(const std::string& name) {
  return "<script>addEventListener('load', () => requestAnimationFrame(() => "
         "requestAnimationFrame(() => { " +
         Send(name) + " })));</script>";
}

int PageSignals::Count(const TestSite& site, const std::string& name) {
  const auto requests = site.Requests();
  return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& request) {
    return request.path == kPath && request.query == Query(name);
  }));
}

bool PageSignals::WaitFor(const TestSite& site, const std::string& name, int times,
                          std::chrono::milliseconds timeout) {
  // Counts from the site's whole record, so signals heard before the call count too.
  return WaitUntil([&] { return Count(site, name) >= times; }, timeout);
}

}  // namespace testing_support
