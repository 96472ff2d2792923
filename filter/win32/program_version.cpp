/*
 * Reports the version of the running executable, read from its file.
 */
#include "startup/program_version.h"
#include "common/win32/file_version.h"

namespace vorna::startup {

ProgramVersion runningProgramVersion() { return win32::runningExecutableVersion(); }

}  // namespace vorna::startup
