#pragma once
// Locale-free ASCII helpers: the filter's texts and files are bytes, and <cctype>
// would change behaviour with the C locale.
#include <string>
#include <string_view>

namespace vorna::text {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

constexpr char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

// Removes leading and trailing blanks (the space character only, nothing else). The view
// is into `s`: a string that ends with the expression (a function's result) must first be
// kept in a variable, hence the deleted overload.
std::string_view trimBlanks(std::string_view s);
std::string_view trimBlanks(std::string&& s) = delete;

// The number as at least two decimal digits: 1 -> "01", 50 -> "50".
std::string twoDigits(int n);

// Value of the leading decimal number after optional blanks ("  2x" -> 2),
// 0 when there is none. Saturates instead of overflowing.
long leadingNumber(std::string_view s);

}  // namespace vorna::text
