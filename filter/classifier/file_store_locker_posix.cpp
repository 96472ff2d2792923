/*
 * Opens the lock file beside the store, creating it if it is missing, and retries a non-blocking
 * flock every 20 ms until the lock is held or the patience runs out. The lock lasts as long as the
 * returned object lives.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "classifier/file_store_locker.h"

namespace vorna::classifier {
namespace {

constexpr auto kRetryPause = std::chrono::milliseconds(20);

class HeldFileLock final : public HeldStoreLock {
 public:
  explicit HeldFileLock(int fd) : fd_(fd) {}
  ~HeldFileLock() override { close(fd_); }  // closing the file lets the lock go
  HeldFileLock(const HeldFileLock&) = delete;
  HeldFileLock& operator=(const HeldFileLock&) = delete;

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<HeldStoreLock> FileStoreLocker::lock(const std::string& storePath) {
  const auto path = storePath + std::string(kStoreLockSuffix);
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return nullptr;
  const auto giveUp = std::chrono::steady_clock::now() + patience_;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only a lock held elsewhere or an interrupted call is worth another try; any other error ends
    // the attempt at once, as does reaching the deadline.
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= giveUp) {
      close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  return std::make_unique<HeldFileLock>(fd);
}

}  // namespace vorna::classifier
