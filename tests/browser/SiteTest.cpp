// Which addresses belong to the service's site: its registrable domain over
// https, every host under it, and nothing that only looks like it.
#include "platform/browser/site/Site.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

// One row of the table: origin is what a Site is built from, uri the address put to it, and
// contained the answer. Both tests below run on each row, so Contains and the address pattern are
// held to the same answer.
struct SiteCase {
  const char* origin;
  const char* uri;
  bool contained;
};

class SiteTest : public ::testing::TestWithParam<SiteCase> {};

// Contains parses the address itself, so this test also covers what the pattern test repeats:
// schemes, hosts, ports and strings that are no address at all.
TEST_P(SiteTest, TellsTheSiteFromEveryOther) {
  const SiteCase& c = GetParam();
  EXPECT_EQ(platform::Site(c.origin).Contains(c.uri), c.contained) << c.origin << " " << c.uri;
}

// The engine's filter for top frames says the same of every address, as its
// rules read the site's pattern (case does not count in them).
TEST_P(SiteTest, TheEnginesFilterAgrees) {
  const SiteCase& c = GetParam();
  const std::string pattern = platform::Site(c.origin).AddressPattern();
  const auto matches = [&](const std::string& expression) {
    return std::regex_search(c.uri, std::regex(expression, std::regex::icase));
  };
  // A blob address carries its origin after "blob:". The second expression puts that prefix before
  // the pattern, dropping the pattern's first character because "^blob:" brings its own anchor;
  // this holds only while the pattern starts with a single "^".
  EXPECT_EQ(matches(pattern) || matches("^blob:" + pattern.substr(1)), c.contained)
      << pattern << " " << c.uri;
}

// The service is given by its www host, yet the rows expect the bare domain and api under it to
// belong too.
constexpr const char* kService = "https://www.zolvatxchange.com";
constexpr const char* kLoopback = "http://127.0.0.1:8080";

// The refused look-alikes carry the service's name where a plain text search would still find it:
// before another domain, at the end of a longer label, in the query, or as the user name before an
// @. For the service another port still belongs, as 8443 shows; for the loopback origin it does
// not.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SiteTest,
    ::testing::Values(SiteCase{kService, "https://www.zolvatxchange.com/obm/", true},
                      SiteCase{kService, "https://zolvatxchange.com/", true},
                      SiteCase{kService, "https://api.zolvatxchange.com:8443/rates?x=1", true},
                      SiteCase{kService, "HTTPS://WWW.ZolvatXChange.COM/obm/", true},
                      SiteCase{kService, "https://www.zolvatxchange.com./obm/", true},
                      SiteCase{kService, "http://www.zolvatxchange.com/obm/", false},
                      SiteCase{kService, "https://zolvatxchange.com.example.org/", false},
                      SiteCase{kService, "https://evilzolvatxchange.com/", false},
                      SiteCase{kService, "https://www.zolvatxchange.co/", false},
                      SiteCase{kService, "https://user@example.org/?www.zolvatxchange.com", false},
                      SiteCase{kService, "https://user:x@www.zolvatxchange.com.example.org/",
                               false},
                      SiteCase{kService, "https://www.zolvatxchange.com:pw@example.org/", false},
                      SiteCase{kService, "blob:https://www.zolvatxchange.com/5d0c-11ef", true},
                      SiteCase{kService, "blob:https://example.org/5d0c-11ef", false},
                      SiteCase{kService, "about:blank", false},
                      SiteCase{kService, "data:text/html,hello", false},
                      SiteCase{kService, "not an address", false}, SiteCase{kService, "", false},
                      // A public suffix of two labels: the site is the one domain under it.
                      SiteCase{"https://www.exchange.co.uk", "https://shop.exchange.co.uk/", true},
                      SiteCase{"https://www.exchange.co.uk", "https://other.co.uk/", false},
                      SiteCase{kLoopback, "http://127.0.0.1:8080/obm/1.htm", true},
                      SiteCase{kLoopback, "http://127.0.0.1:8081/obm/", false},
                      SiteCase{kLoopback, "http://localhost:8080/obm/", false},
                      SiteCase{kLoopback, "https://127.0.0.1:8080/obm/", false},
                      SiteCase{kLoopback, "http://127.0.0.2:8080/obm/", false},
                      SiteCase{kLoopback, "blob:http://127.0.0.1:8080/5d0c-11ef", true},
                      SiteCase{kLoopback, "blob:http://127.0.0.1:8081/5d0c-11ef", false}));

// The constructor has to throw, so no Site exists without a usable origin; the kind of exception
// is left open.
TEST(SiteOriginTest, AnOriginThatIsNoAddressIsRefused) {
  EXPECT_ANY_THROW(platform::Site("no origin"));
}

// Null is a case apart from the empty string in the table. The cast gives it the type of the
// table's uri, so the call goes to the same Contains.
TEST(SiteNullTest, NoAddressIsNotOnTheSite) {
  EXPECT_FALSE(platform::Site(kService).Contains(static_cast<const char*>(nullptr)));
}

}  // namespace

namespace {

// The host is expected in lower case, and empty where the address has none.
struct HostCase {
  const char* uri;
  // What the strip and a popup's caption name.
  const char* host;
};

class HostTest : public ::testing::TestWithParam<HostCase> {};

TEST_P(HostTest, TheHostIsNamedWithAPortOfItsOwn) {
  EXPECT_EQ(platform::Site::HostOf(GetParam().uri), GetParam().host);
}

// A port is named only when it is not the scheme's default: 443 is dropped for https but kept for
// http, where 80 is the default. A blob address is named by the origin inside it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HostTest,
    ::testing::Values(HostCase{"https://bank.example/3ds", "bank.example"},
                      HostCase{"https://bank.example:443/", "bank.example"},
                      HostCase{"https://bank.example:8443/", "bank.example:8443"},
                      HostCase{"http://bank.example:80/", "bank.example"},
                      HostCase{"http://bank.example:443/", "bank.example:443"},
                      HostCase{"HTTPS://Bank.Example/", "bank.example"},
                      HostCase{"blob:https://id.example:8443/5d0c", "id.example:8443"},
                      HostCase{"about:blank", ""}, HostCase{"data:text/html,hello", ""},
                      HostCase{"", ""}));

}  // namespace
