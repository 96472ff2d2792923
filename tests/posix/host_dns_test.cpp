/*
 * Checks that the first IPv4 nameserver is taken from resolv.conf text. Comments, search lines,
 * tabs, CR LF endings and trailing remarks are passed over, while IPv6, IPv4-mapped, malformed or
 * host-name entries and misspelt keywords are skipped. An empty string comes back when no line
 * qualifies.
 */
#include <gtest/gtest.h>

#include "posix/host_dns.h"

namespace vorna::testing {
namespace {

TEST(HostDns, FirstIpv4NameserverOfResolvConf) {
  struct Case {
    std::string conf;
    std::string server;
  };
  const Case cases[] = {
      {"nameserver 127.0.0.53\noptions edns0\n", "127.0.0.53"},
      {"# comment\nsearch example\n  nameserver\t127.0.0.2  # local\nnameserver 127.0.0.3\n", "127.0.0.2"},
      {"nameserver 127.0.0.4\r\n", "127.0.0.4"},
      // IPv6 servers come first on many hosts; the client asks over IPv4.
      {"nameserver ::1\nnameserver fe80::1%eth0\nnameserver 127.0.0.5\n", "127.0.0.5"},
      {"nameserver ::ffff:127.0.0.6\n", ""},
      {"nameserver 2001:db8::53\n", ""},
      {"nameserver 127.0.0.256\nnameserver 127.0.0\nnameserver localhost\nnameserver 127.0.0.7\n", "127.0.0.7"},
      {"nameservers 127.0.0.9\n", ""},
      {"nameserver\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE tags any failure with the whole config text, so the failing case can be told
    // apart.
    SCOPED_TRACE(c.conf);
    EXPECT_EQ(posix::firstIpv4Nameserver(c.conf), c.server);
  }
}

}  // namespace
}  // namespace vorna::testing
