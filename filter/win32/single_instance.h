#pragma once
// One running filter per user: a named mutex in the session's namespace whose name
// carries the user's name.
#include <chrono>

#include "common/win32/filter_instance.h"  // filterRunning: whether one runs, claiming nothing

namespace vorna::win32 {

// True when this process is the only one; the claim lasts until the process ends.
bool claimSingleInstance();

// Waits until no filter of this user runs, at most `patience`; true when none runs.
bool waitUntilNoFilterRuns(std::chrono::milliseconds patience);

}  // namespace vorna::win32
