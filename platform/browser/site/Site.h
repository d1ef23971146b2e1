#pragma once

#include <string>

namespace platform {

// The service's web site, as the program tells it apart from every other:
// over https, the registrable domain of the service's origin (by the public
// suffix list) with every host under it, www. and the rest; for a loopback
// origin of the tests, exactly that origin.
class Site {
 public:
  // origin: scheme://host[:port], fixed when the program is built.
  explicit Site(const std::string& origin);

  // Whether an address belongs to the site. A blob: address belongs to the
  // site of the page that made it, which it names inside.
  bool Contains(const char* uri) const;
  bool Contains(const std::string& uri) const { return Contains(uri.c_str()); }

  const std::string& Origin() const { return origin_; }
  // The name the user knows the site by: its registrable domain, for a
  // loopback origin its host.
  const std::string& Domain() const { return domain_; }

  // A regular expression of the engine's content filters that matches the
  // addresses Contains accepts, as the engine writes them: scheme and host
  // in lower case, the default port left out, a path after the host.
  std::string AddressPattern() const;

  // The host an address names, with its port where that is not its
  // scheme's default ("bank.example:8443"); a blob: address names the host
  // inside it. Empty for an address without a host (about:blank, data:).
  static std::string HostOf(const char* uri);

 private:
  bool ContainsHost(const std::string& host) const;

  std::string origin_;
  std::string scheme_;
  // The registrable domain; for a loopback origin, its host alone.
  std::string domain_;
  // Only for a loopback origin: the one port that belongs to it.
  int port_ = -1;
};

}  // namespace platform
