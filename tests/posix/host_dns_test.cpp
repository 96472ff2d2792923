#include <gtest/gtest.h>

#include "posix/host_dns.h"

namespace vorna::testing {
namespace {

TEST(HostDns, FirstNameserverLineOfResolvConf) {
  struct Case {
    std::string conf;
    std::string server;
  };
  const Case cases[] = {
      {"nameserver 127.0.0.53\noptions edns0\n", "127.0.0.53"},
      {"# comment\nsearch example\n  nameserver\t127.0.0.2  # local\nnameserver 127.0.0.3\n", "127.0.0.2"},
      {"nameservers 127.0.0.9\n", ""},
      {"nameserver\n", ""},
      {"", ""},
      {"nameserver 127.0.0.4\r\n", "127.0.0.4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.conf);
    EXPECT_EQ(posix::firstNameserver(c.conf), c.server);
  }
}

}  // namespace
}  // namespace vorna::testing
