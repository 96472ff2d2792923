#pragma once
// Where Narvel.exe runs from.
#include <string>

namespace vorna::narvel::win32 {

// The program's folder in UTF-8, without a backslash at its end.
std::string programFolder();

}  // namespace vorna::narvel::win32
