/*
 * Text helpers for what start-up learns about the host: the system description, an address string
 * cut down to its digits and dots, a check for a dotted quad, and a hash of the machine and user
 * names written as a stable ten-digit identifier.
 */
#include "startup/host_info.h"

#include <algorithm>
#include <cstdint>

#include "text/ascii.h"

namespace vorna::startup {

std::string osDescription(unsigned platformId, unsigned major, unsigned minor, unsigned build) {
  static const char* const kPlatforms[] = {"Windows 32s", "Windows 95/98", "Windows NT"};
  // Ids 0 to 2 index the three names; any other id, such as 5, is written as "5".
  const std::string platform = platformId < 3 ? kPlatforms[platformId] : std::to_string(platformId);
  return platform + ", " + std::to_string(major) + "." + std::to_string(minor) + ", " + std::to_string(build);
}

std::string digitsAndDots(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (text::isAsciiDigit(c) || c == '.') kept += c;
  }
  return kept;
}

std::string clientIdentifier(std::string_view machineAndUser) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : machineAndUser) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // The remainder keeps at most ten digits; a remainder of 42 becomes "42", padded below to
  // "0000000042".
  std::string digits = std::to_string(hash % 10000000000ull);
  return std::string(10 - digits.size(), '0') + digits;
}

bool isDottedQuad(std::string_view text) {
  int parts = 0;
  // One pass per dot-separated part, including the empty part after a trailing dot, so "1.2.3."
  // fails on that empty part and "1.2.3.4.5" fails when a fifth part starts.
  for (std::size_t start = 0; start <= text.size(); ++parts) {
    const auto end = std::min(text.find('.', start), text.size());
    const auto part = text.substr(start, end - start);
    if (parts == 4 || part.empty() || part.size() > 3) return false;
    int value = 0;
    for (char c : part) {
      if (!text::isAsciiDigit(c)) return false;
      value = value * 10 + (c - '0');
    }
    if (value > 255) return false;
    start = end + 1;
  }
  return parts == 4;
}

}  // namespace vorna::startup
