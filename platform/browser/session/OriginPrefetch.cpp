#include "platform/browser/session/OriginPrefetch.h"

#include "platform/glib/GLibPtr.h"

namespace platform::origin_prefetch {

void Start(WebKitWebContext* context, const std::string& origin) {
  const UriPtr parsed = ParseUri(origin.c_str());
  const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
  // An address (the tests' loopback origin) needs no looking up.
  if (host != nullptr && !g_hostname_is_ip_address(host)) {
    webkit_web_context_prefetch_dns(context, host);
  }
}

}  // namespace platform::origin_prefetch
