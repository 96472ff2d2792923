#pragma once
// The full path of the running executable as Windows holds it (UTF-16), so that a
// folder named with letters outside the ANSI code page comes through whole.
#include <string>

namespace vorna::win32 {

// Empty when the system cannot tell.
std::wstring executablePath();

}  // namespace vorna::win32
