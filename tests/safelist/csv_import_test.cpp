/*
 * Checks the CSV import that pulls addresses out of contact files, and the well-formed UTF-8 check
 * it depends on. Each import case passes importAddresses the raw file bytes, toLatin1 as the
 * conversion function and 10, then compares the addresses it returns. The second test gives isUtf8
 * byte strings together with the verdict expected for each.
 */
#include <gtest/gtest.h>

#include "safelist/csv_import.h"

namespace vorna::testing {
namespace {

using safelist::importAddresses;
using Rows = std::vector<std::string>;

// UTF-8 to ISO 8859-1, as the ANSI code page of a western system takes it ("?" for the rest).
std::string toLatin1(std::string_view utf8) {
  // Bytes below 0x80 are copied as they are. A two-byte sequence led by 0xC2 or 0xC3 is folded
  // into one byte. Anything else becomes a single '?'.
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      // The lead byte's low two bits become the top bits of the result. For example, 0xC3 0xB2
      // gives (0x03 << 6) | 0x32 = 0xF2, which is the byte the two UTF-8 cases expect.
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      // The continuation bytes (10xxxxxx) of an unmapped character are consumed, so the character
      // yields only one '?'.
      out += '?';
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

TEST(CsvImport, FieldsAreTrimmedAndUtf8IsConvertedOnce) {
  struct Case {
    std::string name;
    std::string file;
    Rows addresses;
  };
  // In the last case nothing counts as an address: neither the header row nor a host name without
  // a dot.
  const Case cases[] = {
      {"blanks around fields", "Anna , anna@x.org  ,\tRoma\r\n\"  bruno@x.org \",x\r\n", {"anna@x.org", "bruno@x.org"}},
      {"a byte-order mark before the first field", "\xEF\xBB\xBF" "carla@x.org,Carla\r\n", {"carla@x.org"}},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" "Nicol\xC3\xB2,nicol\xC3\xB2@x.it\r\n", {"nicol\xF2@x.it"}},
      {"UTF-8 without a mark", "Nicol\xC3\xB2,nicol\xC3\xB2@x.it\r\n", {"nicol\xF2@x.it"}},
      {"the system's code page, byte for byte", "M\xFCller,m\xFCller@x.de\r\n", {"m\xFCller@x.de"}},
      {"plain ASCII", "a@x.org\r\n", {"a@x.org"}},
      {"no address at all", "Name,Town\r\nsomeone@localhost,\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases with and without a byte-order mark must give the same Latin-1 bytes as the case
    // already in the code page, so UTF-8 text has to go through the converter exactly once.
    EXPECT_EQ(importAddresses(c.file, toLatin1, 10), c.addresses);
  }
}

TEST(CsvImport, Utf8IsRecognisedOnlyWhenWellFormed) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain", true},
      {"gi\xC3\xA0", true},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},
      {"M\xFCller", false},          // a lone Latin-1 byte
      {"\xC3", false},               // cut short
      {"\xC0\xAF", false},           // an overlong form
      {"\xED\xA0\x80", false},       // a surrogate
      {"\xF4\x90\x80\x80", false},   // past U+10FFFF
  };
  for (const auto& [bytes, utf8] : cases) EXPECT_EQ(safelist::isUtf8(bytes), utf8) << bytes;
}

}  // namespace
}  // namespace vorna::testing
