/*
 * Gives the folder of the running executable: its path up to the last backslash or slash, or empty
 * when it has neither.
 */
#include <string>

#include "settings/program_files.h"
#include "common/win32/executable_path.h"
#include "common/win32/wide_text.h"

namespace vorna::settings {

ProgramFolder runningProgramFolder() {
  const auto path = win32::executablePath();
  const auto slash = path.find_last_of(L"\\/");
  return ProgramFolder(win32::narrow(path.substr(0, slash == std::wstring::npos ? 0 : slash)), '\\');
}

}  // namespace vorna::settings
