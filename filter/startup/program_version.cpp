/*
 * Writes a version as its three numbers joined by dots, with no padding.
 */
#include "startup/program_version.h"

namespace vorna::startup {

std::string formatVersion(const ProgramVersion& version) {
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
         std::to_string(version.revision);
}

}  // namespace vorna::startup
