#pragma once
// The text of an HTML part as a mail client shows it: tags, comments, scripts and styles
// dropped, character references decoded, and the addresses of links and images kept as
// words (where a reader would click, and whose host tells much about the sender).
#include <cstddef>
#include <string>
#include <string_view>

namespace vorna::classifier {

// Appends the text of html to out, stopping once out holds `limit` bytes.
void appendHtmlText(std::string_view html, std::string& out, std::size_t limit);

}  // namespace vorna::classifier
