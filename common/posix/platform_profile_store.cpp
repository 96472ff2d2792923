/*
 * POSIX programs always get a FileProfileStore over the given file system.
 */
#include "profile/profile_store.h"

namespace vorna::profile {

std::unique_ptr<ProfileStore> makePlatformProfileStore(fs::FileSystem& files) {
  return std::make_unique<FileProfileStore>(files);
}

}  // namespace vorna::profile
