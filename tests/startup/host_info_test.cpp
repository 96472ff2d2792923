#include <gtest/gtest.h>

#include "startup/host_info.h"

namespace vorna::testing {
namespace {

TEST(HostInfo, DescriptionAndAddressTexts) {
  EXPECT_EQ(startup::osDescription(2, 5, 1, 2600), "Windows NT, 5.1, 2600");
  EXPECT_EQ(startup::osDescription(1, 4, 10, 2222), "Windows 95/98, 4.10, 2222");
  EXPECT_EQ(startup::osDescription(0, 3, 1, 0), "Windows 32s, 3.1, 0");
  EXPECT_EQ(startup::osDescription(7, 10, 0, 19045), "7, 10.0, 19045");
  EXPECT_EQ(startup::osDescription(2, 5, 1, 2600).substr(0, 10), "Windows NT");
  EXPECT_EQ(startup::digitsAndDots(std::string("127.0.0.1\0\0\0\0\0\0", 16)), "127.0.0.1");
  EXPECT_EQ(startup::digitsAndDots(" 192.0.2.7 x"), "192.0.2.7");
  EXPECT_EQ(startup::digitsAndDots(""), "");
}

TEST(HostInfo, ClientIdentifierIsTenDigitsAndStable) {
  for (const char* seed : {"", "PC\\me", "PC\\you", "A-VERY-LONG-COMPUTER-NAME\\someone"}) {
    const auto id = startup::clientIdentifier(seed);
    EXPECT_EQ(id.size(), 10u) << seed;
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos) << id;
    EXPECT_EQ(id, startup::clientIdentifier(seed));
  }
  EXPECT_NE(startup::clientIdentifier("PC\\me"), startup::clientIdentifier("PC\\you"));
}

}  // namespace
}  // namespace vorna::testing
