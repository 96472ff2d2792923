#pragma once
// The store's lock as the system keeps it: an exclusive lock on a file beside the store
// (VORNA.LRN.lock, made when missing and left in place), which the system lets go when
// the holder ends, even by a crash, so no lock outlives its teacher. flock on Linux,
// LockFileEx on Windows: both are held per open file, so two teachers of one process
// wait for each other as two processes do. A teacher holds it for the moment it takes
// to read, learn into and write the store; the wait is bounded all the same, so that a
// holder that hangs makes `learn` fail with a message rather than wait for ever.
#include <chrono>

#include "classifier/store_lock.h"

namespace vorna::classifier {

inline constexpr std::string_view kStoreLockSuffix = ".lock";

class FileStoreLocker final : public StoreLocker {
 public:
  explicit FileStoreLocker(std::chrono::milliseconds patience = std::chrono::seconds(60)) : patience_(patience) {}
  std::unique_ptr<HeldStoreLock> lock(const std::string& storePath) override;

 private:
  std::chrono::milliseconds patience_;
};

}  // namespace vorna::classifier
