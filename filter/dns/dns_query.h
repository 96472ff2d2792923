#pragma once
// The query message for one A record (RFC 1035 4.1): header, one question, class IN.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ports/dialogs.h"

namespace vorna::dns {

inline constexpr std::uint16_t kTypeA = 1;
inline constexpr std::uint16_t kClassIn = 1;
inline constexpr std::size_t kMaxLabelLength = 63;

// The box shown for a label that cannot be encoded.
BoxMessage labelTooLongBox(const std::string& label);

// Encodes QueryName label by label. A label over 63 characters is reported through the
// dialogs and left out; empty labels (from ".." or a final ".") are left out too, since
// a zero length would end the name early.
std::vector<std::uint8_t> encodeName(std::string_view QueryName, Dialogs& dialogs);

// The whole query: identifier, flags 0100 (recursion desired), one question of the
// type (A unless told), class IN.
std::vector<std::uint8_t> buildQuery(std::string_view QueryName, std::uint16_t identifier, Dialogs& dialogs,
                                     std::uint16_t type = kTypeA);

}  // namespace vorna::dns
