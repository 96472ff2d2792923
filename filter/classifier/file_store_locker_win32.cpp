/*
 * Does what the POSIX locker does, with Windows calls: it opens or creates the lock file and
 * retries a non-blocking LockFileEx every 20 ms until the lock is held or the patience runs out.
 * The handle then goes to an object that closes it when destroyed.
 */
#include <windows.h>

#include <thread>

#include "classifier/file_store_locker.h"
#include "common/win32/wide_text.h"

namespace vorna::classifier {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(20);

class HeldFileLock final : public HeldStoreLock {
 public:
  explicit HeldFileLock(HANDLE file) : file_(file) {}
  ~HeldFileLock() override { CloseHandle(file_); }  // closing the handle lets the lock go
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;

 private:
  HANDLE file_;
};

bool tryLock(HANDLE file) {
  // The zeroed OVERLAPPED puts the range at offset 0, and one byte there is the lock every teacher
  // asks for.
  OVERLAPPED whole{};
  return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole) != 0;
}

}  // namespace

std::unique_ptr<HeldStoreLock> FileStoreLocker::lock(const std::string& storePath) {
  const auto path = win32::widen(storePath + std::string(kStoreLockSuffix));
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  const auto giveUp = std::chrono::steady_clock::now() + patience_;
  while (!tryLock(file)) {
    // Only another holder's lock is retried; any other failure gives up at once.
    if (GetLastError() != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= giveUp) {
      CloseHandle(file);
      return nullptr;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  return std::make_unique<HeldFileLock>(file);
}

}  // namespace vorna::classifier
