#pragma once
// Fixed rules over the whole message text: Korean and Cyrillic character-set
// declarations, and a short list of spam and virus-bounce keywords. Plain, case-sensitive
// substring searches; letter-case variants are separate entries.
#include <string_view>

namespace vorna::analysis {

bool Controlla_Charset(std::string_view messageText);
bool Controlla_KeyWord(std::string_view messageText);

}  // namespace vorna::analysis
