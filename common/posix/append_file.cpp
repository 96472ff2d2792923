/*
 * On POSIX, appendToDisk and writeToDisk both go through writeAndFlush, which opens the file with
 * their flag, writes every byte, calls fsync and closes the descriptor.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fs/append_file.h"

namespace vorna::fs {

namespace {

bool writeAndFlush(const std::string& path, int flags, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) return false;
  bool written = true;
  while (written && !bytes.empty()) {
    const auto n = ::write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried; a write of zero bytes counts as a failure, so the loop
    // cannot spin.
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // fsync runs only when every byte was written.
  written = written && ::fsync(fd) == 0;
  return ::close(fd) == 0 && written;
}

}  // namespace

bool appendToDisk(const std::string& path, std::string_view bytes) { return writeAndFlush(path, O_APPEND, bytes); }

bool writeToDisk(const std::string& path, std::string_view bytes) {
  if (writeAndFlush(path, O_TRUNC, bytes)) return true;
  ::unlink(path.c_str());
  return false;
}

}  // namespace vorna::fs
