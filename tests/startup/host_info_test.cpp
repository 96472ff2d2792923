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

TEST(HostInfo, ClientIdentifierIsTheLastTenDigitsOfTheNamesHash) {
  // 64-bit FNV-1a over the bytes, modulo 10^10, zero-padded; worked out apart from this
  // code. The identifier must stay the same at every start, after an update too.
  struct Case {
    std::string seed;
    const char* identifier;
  };
  const Case cases[] = {
      {"", "9346656037"},  // the offset basis alone
      {"PC\\me", "7162874478"},
      {"PC\\you", "5665136035"},
      {"A-VERY-LONG-COMPUTER-NAME\\someone", "5129566938"},
      {"PC\\user0", "0857530017"},  // padded to ten digits
      {"PC\\Jos\xe9", "4474764307"},  // a byte above 127 is taken unsigned
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startup::clientIdentifier(c.seed), c.identifier) << c.seed;
  }
}

}  // namespace
}  // namespace vorna::testing
