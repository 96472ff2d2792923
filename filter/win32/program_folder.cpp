#include <windows.h>

#include <string>

#include "settings/program_files.h"

namespace vorna::settings {

ProgramFolder runningProgramFolder() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path, length);
  const auto slash = folder.find_last_of("\\/");
  folder.resize(slash == std::string::npos ? 0 : slash);
  return ProgramFolder(folder, '\\');
}

}  // namespace vorna::settings
