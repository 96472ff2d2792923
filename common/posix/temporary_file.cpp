/*
 * On POSIX, the temporary file lives in TMPDIR or /tmp and has no name, either from the start or
 * because it is unlinked right after creation, so closing the descriptor in the destructor frees
 * it. Appends and reads use pwrite and pread at explicit offsets, and the append position is
 * tracked in size_.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "fs/temporary_file.h"

namespace vorna::fs {
namespace {

class PosixTemporaryFile final : public TemporaryFile {
 public:
  explicit PosixTemporaryFile(int fd) : fd_(fd) {}
  ~PosixTemporaryFile() override { ::close(fd_); }
  // Copying is deleted because two objects would close the same descriptor.
  PosixTemporaryFile(const PosixTemporaryFile&) = delete;
  PosixTemporaryFile& operator=(const PosixTemporaryFile&) = delete;

  bool append(std::string_view bytes) override {
    while (!bytes.empty()) {
      // Writing at size_ rather than at the descriptor's offset lets reads and appends interleave
      // without moving a shared position.
      const auto n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(size_));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      size_ += static_cast<std::size_t>(n);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  std::size_t read(std::size_t offset, std::span<char> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const auto n = ::pread(fd_, into.data() + done, into.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      // Zero means the end of what was appended; an error also stops the loop, returning the bytes
      // read so far.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  int fd_;
  std::size_t size_ = 0;
};

std::string temporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp.
  return folder && *folder ? folder : "/tmp";
}

// A file with no name from the start where the file system allows it; otherwise one
// removed right after it is made. Either way nothing is left behind.
int openNamelessFile(const std::string& folder) {
#ifdef O_TMPFILE
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = folder + "/vorna-XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

}  // namespace

std::unique_ptr<TemporaryFile> openTemporaryFile() {
  const int fd = openNamelessFile(temporaryFolder());
  if (fd < 0) return nullptr;
  return std::make_unique<PosixTemporaryFile>(fd);
}

}  // namespace vorna::fs
