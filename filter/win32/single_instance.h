#pragma once
// One running filter per user: a named mutex in the session's namespace whose name
// carries the user's name.
namespace vorna::win32 {

// True when this process is the only one; the claim lasts until the process ends.
bool claimSingleInstance();

}  // namespace vorna::win32
