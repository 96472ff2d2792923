#pragma once
// Interface texts are UTF-8 in the program; Windows shows them through the wide (W)
// functions, so accents such as "già" arrive intact whatever the ANSI code page is.
#include <string>
#include <string_view>

namespace vorna::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view utf16);

}  // namespace vorna::win32
