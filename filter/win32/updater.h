#pragma once
// Online update hands the program over to the updater, Narvel.exe, which lives in the
// program folder beside VORNA.exe.
#include "settings/program_files.h"

namespace vorna::win32 {

// Starts Narvel.exe from the program folder, in that folder. False when it is not
// there or cannot be started: then the filter goes on.
bool startUpdater(const settings::ProgramFolder& folder);
// Whether Narvel.exe is in the program folder.
bool updaterPresent(const settings::ProgramFolder& folder);

}  // namespace vorna::win32
