#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "text/byte_search.h"

namespace vorna::testing {
namespace {

// Every length up to two words and a half, the line feed at every place or nowhere,
// among bytes that differ from it in one bit (0x0B and 0x8A could be flagged falsely)
// and bytes with the high bit set; from an unaligned start too.
TEST(ByteSearch, FindsTheFirstLineFeedWhereverItLies) {
  const std::string fillers[] = {"x", "\x0b", "\x8a", "\xff", std::string(1, '\0'), "\x0b\x0a\x0b"};
  for (const auto& filler : fillers) {
    for (std::size_t length = 0; length <= 20; ++length) {
      for (std::size_t at = 0; at <= length; ++at) {  // at == length: none
        std::string text = "?";
        while (text.size() < length + 1) text += filler;
        text.resize(length + 1);
        for (std::size_t i = 1; i <= at && i <= length; ++i) {
          if (text[i] == '\n') text[i] = 'y';
        }
        if (at < length) text[1 + at] = '\n';
        const char* from = text.data() + 1;  // one byte past a word's start
        const char* end = from + length;
        const auto* expected = static_cast<const char*>(std::memchr(from, '\n', length));
        SCOPED_TRACE(::testing::Message() << "length " << length << ", at " << at << ", filler " << int(filler[0]));
        EXPECT_EQ(text::findByteEightAtATime(from, end, '\n'), expected);
        EXPECT_EQ(text::findByte(from, end, '\n'), expected);
      }
    }
  }
}

}  // namespace
}  // namespace vorna::testing
