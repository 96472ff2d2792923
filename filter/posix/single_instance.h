#pragma once
// One running filter per user: a lock on a file in the user's runtime folder
// ($XDG_RUNTIME_DIR, else /tmp), held for the life of the process.
namespace vorna::posix {

// True when this process is the only one; the lock stays until the process ends.
bool acquireSingleInstance();

}  // namespace vorna::posix
