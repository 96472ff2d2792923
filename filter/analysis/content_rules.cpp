#include "analysis/content_rules.h"

#include <algorithm>
#include <array>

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

// The rules are looked for in one pass over the text: only where a byte begins some
// entry are the entries compared. A search per entry would read a large message once
// for every entry, and how fast such a read is depends on the C library (a plain byte
// loop on some), which made holding a message cost more than receiving it.
template <std::size_t N>
class Rules {
 public:
  constexpr explicit Rules(const std::array<std::string_view, N>& entries) : entries_(entries) {
    for (auto entry : entries) {
      starts_[static_cast<unsigned char>(entry.front())] = true;
      longest_ = std::max(longest_, entry.size());
    }
  }

  // Whether an entry occurs in text and ends past `from` (an entry that ends earlier
  // was looked for in an earlier pass).
  bool foundFrom(std::string_view text, std::size_t from) const {
    for (std::size_t i = from < longest_ ? 0 : from - (longest_ - 1); i < text.size(); ++i) {
      if (!starts_[static_cast<unsigned char>(text[i])]) continue;
      const auto rest = text.substr(i);
      for (auto entry : entries_) {
        if (rest.starts_with(entry)) return true;
      }
    }
    return false;
  }

  constexpr std::size_t longest() const { return longest_; }

 private:
  std::array<std::string_view, N> entries_;
  std::array<bool, 256> starts_{};
  std::size_t longest_ = 1;
};

constexpr Rules kCharsetRules(kCharsets);
constexpr Rules kKeywordRules(kKeywords);
static_assert(kCharsetRules.longest() < kContentLookBack && kKeywordRules.longest() < kContentLookBack);

}  // namespace

ContentMatches scanContent(std::string_view text, std::size_t from, ContentMatches sofar) {
  if (!sofar.charset) sofar.charset = kCharsetRules.foundFrom(text, from);
  if (!sofar.keyword) sofar.keyword = kKeywordRules.foundFrom(text, from);
  return sofar;
}

bool declaresForeignCharset(std::string_view messageText) { return kCharsetRules.foundFrom(messageText, 0); }
bool hasSpamKeyword(std::string_view messageText) { return kKeywordRules.foundFrom(messageText, 0); }

}  // namespace vorna::analysis
