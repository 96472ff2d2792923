/*
 * Checks how dottedQuadsIn pulls dotted-quad addresses out of header text, including how it reads
 * odd digit runs. It also checks that repeats keep their order, that collection stops at 101
 * addresses, and that reversedOctets turns an address around for a blocklist lookup. No state is
 * shared between tests.
 */
#include <gtest/gtest.h>

#include "analysis/address_scan.h"

namespace vorna::testing {
namespace {

using analysis::dottedQuadsIn;
using List = std::vector<std::string>;

TEST(AddressScan, FindsDottedQuadsTheWayTheScannerReadsThem) {
  struct Case {
    std::string text;
    List addresses;
  };
  const Case cases[] = {
      {"Received: from mx.example.org [192.0.2.7] by", {"192.0.2.7"}},
      {"Received: from (10.1.2.3) and 10.1.2.3\r\n", {"10.1.2.3", "10.1.2.3"}},
      {"Received: 127.0.0.1\r\nReceived: 192.168.0.1\r\n", {"127.0.0.1", "192.168.0.1"}},
      {"Received: 127.0.0.1 2", {"127.0.0.12"}},  // the fourth octet reads three characters
      {"id 1.2.3.4567 x", {}},
      {"id 1.2.3.45x", {"1.2.3.45"}},
      {"id 1.2.3.4.5", {"1.2.3.45"}},
      {"a12b3.4.5.6", {"23.4.5.6"}},
      {"X-Mailer: 6.00.2900.2180", {}},
      {"010.001.002.003", {"10.1.2.3"}},
      {"300.1.2.3 then 4.5.6.7", {"4.5.6.7"}},
      {"1.2.3.4", {"1.2.3.4"}},
      {"version 1.2 only", {}},
      {"dots . . . and 1..2.3.4", {}},
      {"", {}},
      {".", {}},
      {"9.9.9.9.9.9.9.9", {"9.9.9.99", "99.9.9.99"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dottedQuadsIn(c.text), c.addresses);
  }
}

TEST(AddressScan, RepeatsAreKeptInOrder) {
  const std::string line = "Received: from relay [198.51.100.4]\r\n";
  EXPECT_EQ(dottedQuadsIn(line + line + line), (List{"198.51.100.4", "198.51.100.4", "198.51.100.4"}));
}

TEST(AddressScan, KeepsTheFirst101) {
  std::string header;
  for (int i = 0; i < 150; ++i) header += "Received: [192.0.2." + std::to_string(i) + "]\r\n";
  const auto found = dottedQuadsIn(header);
  ASSERT_EQ(found.size(), 101u);
  EXPECT_EQ(found.front(), "192.0.2.0");
  EXPECT_EQ(found.back(), "192.0.2.100");
}

TEST(AddressScan, ReversedForLookup) {
  EXPECT_EQ(analysis::reversedOctets("192.0.2.7"), "7.2.0.192");
  EXPECT_EQ(analysis::reversedOctets("127.0.0.1"), "1.0.0.127");
}

}  // namespace
}  // namespace vorna::testing
