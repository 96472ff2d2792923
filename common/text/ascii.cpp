/*
 * Locale-free helpers over plain bytes: ASCII case-blind comparison, space trimming, two-digit
 * formatting and parsing of a leading number.
 */
#include "text/ascii.h"

#include <limits>

namespace vorna::text {

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toLowerAscii(a[i]) != toLowerAscii(b[i])) return false;
  }
  return true;
}

std::string_view trimBlanks(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  // Input that is empty or made only of spaces gives an empty view.
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

std::string twoDigits(int n) {
  std::string digits = std::to_string(n);
  return digits.size() < 2 ? "0" + digits : digits;
}

long leadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  long value = 0;
  // The check comes before each step. Any value up to limit, times 10 plus 9, stays below the
  // largest long, so the loop never overflows, and a larger value returns the maximum at once. A
  // leading "-" is not a digit, so "-3" gives 0.
  constexpr long limit = std::numeric_limits<long>::max() / 10 - 9;
  for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
    if (value > limit) return std::numeric_limits<long>::max();
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

}  // namespace vorna::text
