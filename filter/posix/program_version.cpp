/*
 * Reports the version numbers compiled in from the build's version header.
 */
#include "startup/program_version.h"
#include "vorna_build_version.h"

namespace vorna::startup {

ProgramVersion runningProgramVersion() {
  return {VORNA_VERSION_MAJOR, VORNA_VERSION_MINOR, VORNA_VERSION_REVISION};
}

}  // namespace vorna::startup
