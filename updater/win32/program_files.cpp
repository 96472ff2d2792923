/*
 * Gives the running executable's folder in UTF-8 by cutting the executable's path at its last
 * backslash.
 */
#include "win32/program_files.h"

#include "common/win32/executable_path.h"
#include "common/win32/wide_text.h"

namespace vorna::narvel::win32 {

std::string programFolder() {
  const auto path = vorna::win32::executablePath();
  return vorna::win32::narrow(path.substr(0, path.find_last_of(L'\\')));
}

}  // namespace vorna::narvel::win32
