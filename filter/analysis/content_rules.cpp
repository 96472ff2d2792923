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

template <std::size_t N>
bool containsAny(std::string_view text, const std::array<std::string_view, N>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [text](std::string_view entry) { return text.find(entry) != std::string_view::npos; });
}

template <std::size_t N>
bool containsAnyFrom(std::string_view text, std::size_t from, const std::array<std::string_view, N>& entries) {
  return std::any_of(entries.begin(), entries.end(), [text, from](std::string_view entry) {
    const auto start = from < entry.size() - 1 ? 0 : from - (entry.size() - 1);
    return text.find(entry, start) != std::string_view::npos;
  });
}

}  // namespace

ContentMatches scanContent(std::string_view text, std::size_t from, ContentMatches sofar) {
  if (!sofar.charset) sofar.charset = containsAnyFrom(text, from, kCharsets);
  if (!sofar.keyword) sofar.keyword = containsAnyFrom(text, from, kKeywords);
  return sofar;
}

bool Controlla_Charset(std::string_view messageText) { return containsAny(messageText, kCharsets); }
bool Controlla_KeyWord(std::string_view messageText) { return containsAny(messageText, kKeywords); }

}  // namespace vorna::analysis
