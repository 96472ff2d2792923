#pragma once
#include <string>

namespace vorna::narvel {

inline constexpr const char* kScriptFileName = "Narvel.bat";

// The script that swaps Narvel.new.exe in after the updater has ended. It starts while
// the updater is still ending, so it retries the copy once a second until Narvel.exe is
// free (at most retries times); only a copy that succeeded deletes the new file, so a
// failed swap keeps it for the next attempt. It deletes itself in any case.
std::string selfUpdateScript(int retries = 30);

}  // namespace vorna::narvel
