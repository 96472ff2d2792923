/*
 * Watches a folder through an inotify descriptor read on the io_context, and calls changed_ once
 * per burst of writes to one named file. Each read is scanned for events, and one naming the file
 * restarts the settle timer, so the callback fires only after 150 ms without another. If inotify
 * cannot be set up, the stream stays closed and nothing is reported.
 */
#include "posix/file_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace vorna::posix {
namespace {

constexpr auto kSettleTime = std::chrono::milliseconds(150);

}  // namespace

FileWatch::FileWatch(asio::io_context& io, const std::string& folder, std::string fileName,
                     std::function<void()> changed)
    : stream_(io), settle_(io), fileName_(std::move(fileName)), changed_(std::move(changed)) {
  const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // On failure the constructor just returns; watching() then reports false.
  if (fd < 0) return;
  if (inotify_add_watch(fd, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
    ::close(fd);
    return;
  }
  stream_.assign(fd);
  read();
}

FileWatch::~FileWatch() {
  std::error_code ignored;
  settle_.cancel();
  stream_.close(ignored);
}

void FileWatch::read() {
  stream_.async_read_some(asio::buffer(buffer_), [this](std::error_code error, std::size_t length) {
    if (error) return;  // closed with the watch
    noteEvents(length);
    read();
  });
}

void FileWatch::noteEvents(std::size_t length) {
  bool ours = false;
  // Each event is a fixed header followed by len bytes of NUL-padded name. memcpy copies the
  // header because the position in the buffer need not suit the struct's alignment.
  for (std::size_t at = 0; at + sizeof(inotify_event) <= length;) {
    inotify_event event;
    std::memcpy(&event, buffer_.data() + at, sizeof event);
    const char* name = buffer_.data() + at + sizeof event;
    // strnlen stops at the padding; an event without a name never matches.
    if (event.len > 0 && fileName_ == std::string(name, strnlen(name, event.len))) ours = true;
    at += sizeof event + event.len;
  }
  if (!ours) return;
  // Setting a new expiry cancels a pending wait, whose handler sees an error and skips the call.
  settle_.expires_after(kSettleTime);
  settle_.async_wait([this](std::error_code error) {
    if (!error) changed_();
  });
}

}  // namespace vorna::posix
