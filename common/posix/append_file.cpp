#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "fs/append_file.h"

namespace vorna::fs {

bool appendToDisk(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool written = true;
  while (written && !bytes.empty()) {
    const auto n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  written = written && ::fsync(fd) == 0;
  return ::close(fd) == 0 && written;
}

}  // namespace vorna::fs
