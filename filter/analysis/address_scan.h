#pragma once
// The IPv4 addresses written in a header part, found by scanning for dotted quads
// wherever they stand (no header parsing, no filtering of ranges or repeats).
#include <string>
#include <string_view>
#include <vector>

namespace vorna::analysis {

inline constexpr std::size_t kMaxHeaderAddresses = 101;

// The dotted quads of the text in order of appearance, at most 101 (the first ones).
std::vector<std::string> dottedQuadsIn(std::string_view headerPart);

// "a.b.c.d" -> "d.c.b.a", the form used in blocklist queries (RFC 5782 2.1).
std::string reversedOctets(std::string_view address);

}  // namespace vorna::analysis
