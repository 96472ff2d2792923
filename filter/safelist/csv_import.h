#pragma once
// The addresses of a CSV file (an address book's export) as the safe-address import
// takes them: every field read as VORNA.TXT is read, blanks around it dropped, kept when
// it holds an "@" and a "." (names, towns and empty fields are skipped).
//
// Address books save in the system's code page or in UTF-8, the latter often with a
// byte-order mark. A file with the mark, or one that is valid UTF-8 and not plain ASCII,
// is UTF-8: the mark is dropped and the text converted once to the code page of the
// safe-address file, so "nicolò" stays "nicolò". Any other file is taken byte for byte.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorna::safelist {

// UTF-8 text in the safe-address file's code page.
using FromUtf8 = std::function<std::string(std::string_view)>;

// Whether the bytes are well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool isUtf8(std::string_view bytes);

// The addresses in file order, at most `limit` of them.
std::vector<std::string> importAddresses(std::string_view fileBytes, const FromUtf8& fromUtf8, std::size_t limit);

}  // namespace vorna::safelist
