#include "analysis/content_rules.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vorna::analysis {
namespace {

constexpr std::array<std::string_view, 9> kCharsets = {
    "charset=\"euc-kr\"", "charset=\"ks_c_5601-1987\"", "charset=euc-kr",
    "charset=EUC-KR",     "charset=ks_c_5601-1987",     "charset=KS_C_5601-1987",
    "charset=windows-1251", "charset=koi8-r",           "charset=\"koi8-r\"",
};

constexpr std::array<std::string_view, 14> kKeywords = {
    "debt",
    "Debt",
    "DEBT",
    "viagra",
    "Viagra",
    "VIAGRA",
    "penis",
    "Penis",
    "PENIS",
    "this is the latest version of security update",
    "Undeliver",
    "undeliver",
    "X-Removed: Removed by NOD32 Antivirus System",
    "Received message is available at:",
};

// The longest entry of a set: text that arrives in pieces is looked at this far back.
template <std::size_t N>
constexpr std::size_t longestOf(const std::array<std::string_view, N>& entries) {
  std::size_t longest = 1;
  for (auto entry : entries) longest = std::max(longest, entry.size());
  return longest;
}
constexpr std::size_t kLongestEntry = std::max(longestOf(kCharsets), longestOf(kKeywords));
static_assert(kLongestEntry < kContentLookBack);

// The rules are looked for in one pass over the text for both sets: only where a byte
// begins some entry are the entries compared. A search per entry would read a large
// message once for every entry, and how fast such a read is depends on the C library (a
// plain byte loop on some), which made holding a message cost more than receiving it.

// For each byte, which sets have an entry that begins with it.
constexpr unsigned kCharsetStart = 1;
constexpr unsigned kKeywordStart = 2;
constexpr std::array<unsigned char, 256> kStarts = [] {
  std::array<unsigned char, 256> starts{};
  for (auto entry : kCharsets) starts[static_cast<unsigned char>(entry.front())] |= kCharsetStart;
  for (auto entry : kKeywords) starts[static_cast<unsigned char>(entry.front())] |= kKeywordStart;
  return starts;
}();

// The first two bytes of every entry, as bits: most places where a first byte matches
// (one byte in five of base64 text) end there, without comparing any entry.
constexpr std::size_t pairIndex(char first, char second) {
  return static_cast<unsigned char>(first) | std::size_t{static_cast<unsigned char>(second)} << 8;
}
constexpr std::array<std::uint64_t, 65536 / 64> kPairs = [] {
  std::array<std::uint64_t, 65536 / 64> pairs{};
  const auto add = [&](std::string_view entry) {
    const auto at = pairIndex(entry[0], entry[1]);
    pairs[at / 64] |= std::uint64_t{1} << (at % 64);
  };
  for (auto entry : kCharsets) add(entry);
  for (auto entry : kKeywords) add(entry);
  return pairs;
}();

// The bytes that begin some entry, each once.
constexpr std::size_t kFirstByteCount = [] {
  std::size_t n = 0;
  for (std::size_t b = 0; b < 256; ++b) n += kStarts[b] != 0;
  return n;
}();
constexpr std::array<char, kFirstByteCount> kFirstBytes = [] {
  std::array<char, kFirstByteCount> bytes{};
  std::size_t n = 0;
  for (std::size_t b = 0; b < 256; ++b) {
    if (kStarts[b] != 0) bytes[n++] = static_cast<char>(b);
  }
  return bytes;
}();

#ifdef __SSE2__
// Each first byte in every byte of a vector, made once per scan.
struct FirstByteVectors {
  __m128i each[kFirstByteCount];
};
FirstByteVectors firstByteVectors() {
  FirstByteVectors vectors;
  for (std::size_t i = 0; i < kFirstByteCount; ++i) vectors.each[i] = _mm_set1_epi8(kFirstBytes[i]);
  return vectors;
}

// Which of the 16 bytes at p begin some entry, one bit each: sixteen bytes are passed
// over at once where none does, as in most of a large message. The comparisons are
// written out, so that no compiler leaves them in a loop.
template <std::size_t... Each>
unsigned firstBytesIn(const char* p, const FirstByteVectors& firsts, std::index_sequence<Each...>) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i found = _mm_setzero_si128();
  ((found = _mm_or_si128(found, _mm_cmpeq_epi8(bytes, firsts.each[Each]))), ...);
  return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

// One pass over a text for both sets: which entries are found there that end past `from`.
class Scan {
 public:
  Scan(std::string_view text, std::size_t from, ContentMatches sofar) : text_(text), from_(from), found_(sofar) {
    wanted_ = (sofar.charset ? 0 : kCharsetStart) | (sofar.keyword ? 0 : kKeywordStart);
  }

  ContentMatches from(std::size_t i) {
#ifdef __SSE2__
    const auto vectors = firstByteVectors();
    for (; wanted_ != 0 && i + 16 <= text_.size(); i += 16) {
      auto firsts = firstBytesIn(text_.data() + i, vectors, std::make_index_sequence<kFirstByteCount>());
      for (; firsts != 0 && wanted_ != 0; firsts &= firsts - 1) {
        at(i + static_cast<std::size_t>(std::countr_zero(firsts)));
      }
    }
#endif
    for (; wanted_ != 0 && i < text_.size(); ++i) at(i);
    return found_;
  }

 private:
  void at(std::size_t i) {
    const auto kinds = kStarts[static_cast<unsigned char>(text_[i])] & wanted_;
    if (kinds == 0 || i + 1 >= text_.size()) return;  // every entry is longer than one byte
    const auto pair = pairIndex(text_[i], text_[i + 1]);
    if ((kPairs[pair / 64] >> (pair % 64) & 1) == 0) return;
    // An entry counts only where it ends past `from`: earlier ones were seen before.
    const auto found = [&](const auto& entries) {
      return std::any_of(entries.begin(), entries.end(), [&](std::string_view entry) {
        return i + entry.size() > from_ && text_.substr(i).starts_with(entry);
      });
    };
    if ((kinds & kCharsetStart) && found(kCharsets)) {
      found_.charset = true;
      wanted_ &= ~kCharsetStart;
    }
    if ((kinds & kKeywordStart) && found(kKeywords)) {
      found_.keyword = true;
      wanted_ &= ~kKeywordStart;
    }
  }

  std::string_view text_;
  std::size_t from_;
  ContentMatches found_;
  unsigned wanted_;
};

}  // namespace

// A message is read once, not once per set, and ends being read once each set has
// matched.
ContentMatches scanContent(std::string_view text, std::size_t from, ContentMatches sofar) {
  const auto back = kLongestEntry - 1;
  return Scan(text, from, sofar).from(from < back ? 0 : from - back);
}

bool declaresForeignCharset(std::string_view messageText) {
  return scanContent(messageText, 0, {.charset = false, .keyword = true}).charset;
}
bool hasSpamKeyword(std::string_view messageText) {
  return scanContent(messageText, 0, {.charset = true, .keyword = false}).keyword;
}

}  // namespace vorna::analysis
