/*
 * Replaces a file's content by writing a new side file and moving it over the target, so the
 * target is touched only by the final move; a failed write leaves it as it was and removes the
 * side file.
 */
#include <windows.h>

#include <atomic>

#include "fs/replace_file.h"
#include "common/win32/wide_text.h"

namespace vorna::fs {
namespace {

std::atomic<unsigned> counter{0};

bool writeAllTo(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool replaceFileContent(const std::string& path, std::string_view bytes) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto name = win32::widen(replacementName(path, GetCurrentProcessId(), counter++));
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // A name already taken is skipped for the next counter value, up to 100 attempts; any other
      // failure ends the call.
      if (GetLastError() == ERROR_FILE_EXISTS || GetLastError() == ERROR_ALREADY_EXISTS) continue;
      return false;
    }
    bool written = writeAllTo(file, bytes) && FlushFileBuffers(file);
    written = CloseHandle(file) && written;
    if (written &&
        MoveFileExW(name.c_str(), win32::widen(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    DeleteFileW(name.c_str());
    return false;
  }
  return false;
}

}  // namespace vorna::fs
