#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "fs/replace_file.h"

namespace vorna::fs {
namespace {

std::atomic<unsigned> counter{0};

bool writeAllTo(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A new file of a name nobody else uses: -1 when none can be made.
int createUnique(const std::string& path, std::string& name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = replacementName(path, static_cast<unsigned long>(::getpid()), counter++);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The folder's entry of the moved file reaches the disk too; a folder that cannot be
// opened or flushed costs only that.
void flushFolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  const auto folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool replaceFileContent(const std::string& path, std::string_view bytes) {
  std::string name;
  const int fd = createUnique(path, name);
  if (fd < 0) return false;
  // The new file keeps the permissions the old one had.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  bool written = writeAllTo(fd, bytes) && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (written && std::rename(name.c_str(), path.c_str()) == 0) {
    flushFolderOf(path);
    return true;
  }
  ::unlink(name.c_str());
  return false;
}

}  // namespace vorna::fs
