#include "platform/browser/site/Site.h"

#include "platform/base/Exception.h"
#include "platform/glib/GLibPtr.h"

#include <libsoup/soup.h>

#include <string_view>

namespace platform {

namespace {

std::string Lower(const char* text) {
  const CharPtr lower(g_ascii_strdown(text, -1));
  return lower.get();
}

bool IsLoopback(const std::string& host) { return host == "127.0.0.1"; }

constexpr std::string_view kBlobScheme = "blob:";
constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

// The text as a regular expression that matches just that text.
std::string Literal(const std::string& text) {
  std::string pattern;
  for (const char c : text) {
    if (std::string_view(".*+?^$()[]{}|\\").find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern;
}

// The part of the host a site is made of; the host itself where the public
// suffix list names none (an address, a single label).
std::string RegistrableDomain(const std::string& host) {
  const char* base = soup_tld_get_base_domain(host.c_str(), nullptr);
  return base != nullptr ? base : host;
}

}  // namespace

Site::Site(const std::string& origin) : origin_(origin) {
  const UriPtr parsed = ParseUri(origin.c_str());
  if (!parsed || g_uri_get_host(parsed.get()) == nullptr) {
    throw Exception("The service's origin " + origin + " is not an address");
  }
  scheme_ = Lower(g_uri_get_scheme(parsed.get()));
  const std::string host = Lower(g_uri_get_host(parsed.get()));
  if (IsLoopback(host)) {
    domain_ = host;
    port_ = g_uri_get_port(parsed.get());
  } else {
    domain_ = RegistrableDomain(host);
  }
}

bool Site::Contains(const char* uri) const {
  if (uri != nullptr && g_ascii_strncasecmp(uri, kBlobScheme.data(), kBlobScheme.size()) == 0) {
    uri += kBlobScheme.size();
  }
  const UriPtr parsed = ParseUri(uri);
  if (!parsed || g_uri_get_host(parsed.get()) == nullptr) {
    return false;
  }
  if (Lower(g_uri_get_scheme(parsed.get())) != scheme_) {
    return false;
  }
  if (port_ != -1 && g_uri_get_port(parsed.get()) != port_) {
    return false;
  }
  return ContainsHost(Lower(g_uri_get_host(parsed.get())));
}

std::string Site::AddressPattern() const {
  if (port_ != -1) {
    return "^" + Literal(scheme_ + "://" + domain_ + ":" + std::to_string(port_) + "/");
  }
  // Any host under the domain, a trailing dot of a fully qualified name, any
  // port; the host's characters only, so that no user name can pose as it.
  return "^" + Literal(scheme_ + "://") + "([a-z0-9_-]+\\.)*" + Literal(domain_) +
         "\\.?(:[0-9]+)?/";
}

std::string Site::HostOf(const char* uri) {
  if (uri != nullptr && g_ascii_strncasecmp(uri, kBlobScheme.data(), kBlobScheme.size()) == 0) {
    uri += kBlobScheme.size();
  }
  const UriPtr parsed = ParseUri(uri);
  const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
  if (host == nullptr || *host == '\0') {
    return "";
  }
  const int port = g_uri_get_port(parsed.get());
  const std::string scheme = Lower(g_uri_get_scheme(parsed.get()));
  const bool defaultPort = port == -1 || (scheme == "http" && port == kHttpPort) ||
                           (scheme == "https" && port == kHttpsPort);
  return defaultPort ? Lower(host) : Lower(host) + ":" + std::to_string(port);
}

bool Site::ContainsHost(const std::string& host) const {
  if (host == domain_) {
    return true;
  }
  if (port_ != -1) {
    return false;  // The loopback origin has no hosts under it.
  }
  // A host under the domain ends in "." and the domain; a trailing dot of a
  // fully qualified name counts as no dot.
  std::string name = host;
  if (!name.empty() && name.back() == '.') {
    name.pop_back();
  }
  return name == domain_ || (name.size() > domain_.size() + 1 && name.ends_with(domain_) &&
                             name[name.size() - domain_.size() - 1] == '.');
}

}  // namespace platform
