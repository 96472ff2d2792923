#pragma once
// Where Narvel.exe runs from and which version it is, from the executable itself.
#include <string>

#include "core/texts.h"

namespace vorna::narvel::win32 {

// The program's folder in UTF-8, without a backslash at its end.
std::string programFolder();
// major, minor, revision of the version resource (whose file version is major, minor, 0, revision).
ProgramVersion runningVersion();

}  // namespace vorna::narvel::win32
