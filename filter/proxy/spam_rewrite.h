#pragma once
// The only change the filter makes to a message: a spam message gets " VORNA:" after its
// subject marker (analysis::kSubjectMarkers; without one, a tag line at the end of the
// body) and a last line "Motivo Scarto: " with the reason, before its end line.
#include <string>
#include <string_view>

namespace vorna::proxy {

inline constexpr std::string_view kSpamTag = " VORNA:";
// The end line "." CR LF is 3 bytes; a spam message's ending replaces it.
inline constexpr std::size_t kEndLineSize = 3;

// What replaces a spam message's end line: the tag line when the message has no subject
// marker, the reason, and the end line.
std::string spamEnding(std::string_view Motivo, bool hasSubjectMarker);

}  // namespace vorna::proxy
