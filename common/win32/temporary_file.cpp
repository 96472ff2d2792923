#include <windows.h>

#include <algorithm>
#include <string>

#include "fs/temporary_file.h"

namespace vorna::fs {
namespace {

// Reads and writes name their offset (OVERLAPPED on a synchronous handle), so the file
// has no position to keep.
OVERLAPPED at(std::size_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(offset) >> 32);
  return where;
}

constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

class WindowsTemporaryFile final : public TemporaryFile {
 public:
  explicit WindowsTemporaryFile(HANDLE file) : file_(file) {}
  ~WindowsTemporaryFile() override { CloseHandle(file_); }
  WindowsTemporaryFile(const WindowsTemporaryFile&) = delete;
  WindowsTemporaryFile& operator=(const WindowsTemporaryFile&) = delete;

  bool append(std::string_view bytes) override {
    while (!bytes.empty()) {
      auto where = at(size_);
      DWORD written = 0;
      const auto part = static_cast<DWORD>(std::min(bytes.size(), kLargestTransfer));
      if (!WriteFile(file_, bytes.data(), part, &written, &where) || written == 0) return false;
      size_ += written;
      bytes.remove_prefix(written);
    }
    return true;
  }

  std::size_t read(std::size_t offset, std::span<char> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      auto where = at(offset + done);
      DWORD got = 0;
      const auto part = static_cast<DWORD>(std::min(into.size() - done, kLargestTransfer));
      if (!ReadFile(file_, into.data() + done, part, &got, &where) || got == 0) break;
      done += got;
    }
    return done;
  }

 private:
  HANDLE file_;
  std::size_t size_ = 0;
};

}  // namespace

// Deleted when its handle closes, even when the program ends without closing it; kept
// in the cache rather than written out where memory allows.
std::unique_ptr<TemporaryFile> openTemporaryFile() {
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"vrn", 0, name) == 0) return nullptr;
  const HANDLE file = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    DeleteFileW(name);
    return nullptr;
  }
  return std::make_unique<WindowsTemporaryFile>(file);
}

}  // namespace vorna::fs
