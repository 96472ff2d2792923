#pragma once
// Who may change the store: one teacher at a time, across processes. A teacher holds the
// store's lock while it reads the file as it is, learns into it and writes it back
// (teacher.h), so two teachers at once each learn on top of what the other wrote.
// Readers (the running filter, `classify`) take no lock: the file is only ever replaced
// whole.
#include <memory>
#include <string>

namespace vorna::classifier {

// The lock while it is held; destroying it lets the next teacher in.
class HeldStoreLock {
 public:
  virtual ~HeldStoreLock() = default;
};

class StoreLocker {
 public:
  virtual ~StoreLocker() = default;
  // Waits while another holds the lock of the store at storePath; nothing when it could
  // not be had (no lock file can be made there, or it was held past the wait).
  virtual std::unique_ptr<HeldStoreLock> lock(const std::string& storePath) = 0;
};

}  // namespace vorna::classifier
