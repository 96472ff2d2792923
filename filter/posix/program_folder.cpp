/*
 * Finds the folder of the running executable through the /proc/self/exe link, and falls back to
 * the current working folder when the link cannot be read.
 */
#include <filesystem>

#include "settings/program_files.h"

namespace vorna::settings {

ProgramFolder runningProgramFolder() {
  std::error_code error;
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  const auto folder = error ? std::filesystem::current_path() : executable.parent_path();
  return ProgramFolder(folder.string(), '/');
}

}  // namespace vorna::settings
