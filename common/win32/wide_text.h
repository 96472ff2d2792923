#pragma once
// Interface texts and paths are UTF-8 in the program; Windows takes them through the
// wide (W) functions, so accents such as "già" arrive intact whatever the ANSI code
// page is. The settings files are single-byte text in the ANSI code page: fromAnsi and
// toAnsi carry their contents through the W functions exactly as the A functions would.
#include <string>
#include <string_view>

namespace vorna::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

std::wstring fromAnsi(std::string_view bytes);
std::string toAnsi(std::wstring_view utf16);

}  // namespace vorna::win32
