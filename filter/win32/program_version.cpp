#include "startup/program_version.h"
#include "win32/executable_path.h"
#include "win32/file_version.h"

namespace vorna::startup {

ProgramVersion runningProgramVersion() {
  const auto version = win32::fileVersionOf(win32::executablePath());
  if (!version) return {};
  return {version->major, version->minor, version->revision};
}

}  // namespace vorna::startup
