#pragma once
// One running filter per user: a named mutex in the session's namespace whose name
// carries the user's name.
#include <chrono>

namespace vorna::win32 {

// True when this process is the only one; the claim lasts until the process ends.
bool claimSingleInstance();

// Whether a filter of this user runs (without claiming anything: VORNA.exe /quit and
// /restore ask while one runs).
bool filterRunning();

// Waits until no filter of this user runs, at most `patience`; true when none runs.
bool waitUntilNoFilterRuns(std::chrono::milliseconds patience);

}  // namespace vorna::win32
