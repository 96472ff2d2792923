#pragma once
// One running filter per user: a lock on a file in a folder only the user can write to,
// held for the life of the process. The folder is $XDG_RUNTIME_DIR when that is the
// user's own and closed to others, else <temp>/vorna-<uid>, made for the purpose. A
// folder in /tmp that somebody else made first, or opened up, is never used: it would
// let that user take the lock first or swap the lock file.
#include <sys/types.h>

#include <optional>
#include <string>

namespace vorna::posix {

// True when path is a folder itself (not a symbolic link to one), owned by owner, with
// no permission for the group or others.
bool isPrivateFolder(const std::string& path, uid_t owner);

// The folder for the lock: runtimeDir when it is private to owner, else
// tempRoot/vorna-<owner>, created with mode 0700 when missing and used only when it is
// private. Nothing when neither will do.
std::optional<std::string> lockFolder(const char* runtimeDir, const std::string& tempRoot, uid_t owner);

// Takes the lock on folder/vorna.lock; false when another process holds it. The lock
// stays until the process ends.
bool claimLock(const std::string& folder);

// True when this process is the only one of the user's. With no private folder to be
// had the filter runs without the lock rather than not at all.
bool acquireSingleInstance();

}  // namespace vorna::posix
