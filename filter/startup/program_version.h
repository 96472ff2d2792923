#pragma once
// The program's own version, from one source: the build's version values, which the
// Windows version resource carries and the Linux build compiles in.
#include <string>

#include "common/version/version_number.h"

namespace vorna::startup {

using ProgramVersion = VersionNumber;

// VersioneProgramma: major "." minor "." revision in plain decimal (1.1.61).
std::string formatVersion(const ProgramVersion& version);

// The version of the running program (on Windows read from its version resource).
ProgramVersion runningProgramVersion();

}  // namespace vorna::startup
