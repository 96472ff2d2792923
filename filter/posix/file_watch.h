#pragma once
// Tells when a file of a folder has been written or replaced (inotify, on the engine's
// io_context): a running filter follows changes made by `vorna accounts ...` or by hand
// without polling. Writes that come in a burst are reported once.
#include <asio.hpp>
#include <array>
#include <functional>
#include <string>

namespace vorna::posix {

class FileWatch {
 public:
  FileWatch(asio::io_context& io, const std::string& folder, std::string fileName, std::function<void()> changed);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  bool watching() const { return stream_.is_open(); }

 private:
  void read();
  void noteEvents(std::size_t length);

  asio::posix::stream_descriptor stream_;
  asio::steady_timer settle_;
  std::string fileName_;
  std::function<void()> changed_;
  alignas(8) std::array<char, 4096> buffer_{};
};

}  // namespace vorna::posix
