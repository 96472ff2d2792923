#pragma once
// Fixed rules over the whole message text: Korean and Cyrillic character-set
// declarations, and a short list of spam and virus-bounce keywords. Plain, case-sensitive
// substring searches; letter-case variants are separate entries.
#include <cstddef>
#include <string_view>

namespace vorna::analysis {

bool declaresForeignCharset(std::string_view messageText);
bool hasSpamKeyword(std::string_view messageText);

// Which rules a text matches, found while the text grows: scanContent looks at the part
// from `from` on (and back far enough to see an entry that straddles it), so a message
// can be scanned chunk by chunk as it arrives and the answer is that of the whole text.
// Every entry is shorter than this: text that arrives in pieces is seen across each
// join by keeping this many bytes of the previous piece.
inline constexpr std::size_t kContentLookBack = 64;

struct ContentMatches {
  bool charset = false;
  bool keyword = false;
};
ContentMatches scanContent(std::string_view text, std::size_t from, ContentMatches sofar);

}  // namespace vorna::analysis
