/*
 * Writes bytes to a file in two ways: appendToDisk adds them at the end of a file it creates if
 * absent, and writeToDisk replaces a file's content and removes the file again when the write
 * fails. Both hand the open handle to writeFlushAndClose, which closes it on every path.
 */
#include <windows.h>

#include <algorithm>

#include "fs/append_file.h"
#include "common/win32/wide_text.h"

namespace vorna::fs {

namespace {

bool writeFlushAndClose(HANDLE file, std::string_view bytes) {
  bool written = true;
  while (written && !bytes.empty()) {
    DWORD n = 0;
    // WriteFile takes a DWORD count, so a large buffer goes in pieces of at most 1 GiB; the n > 0
    // test ends the loop should a write take nothing.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    written = WriteFile(file, bytes.data(), chunk, &n, nullptr) != 0 && n > 0;
    if (written) bytes.remove_prefix(n);
  }
  written = written && FlushFileBuffers(file) != 0;
  return CloseHandle(file) != 0 && written;
}

}  // namespace

bool appendToDisk(const std::string& path, std::string_view bytes) {
  // FILE_APPEND_DATA alone: every write goes to the end, whoever else appends.
  const HANDLE file = CreateFileW(win32::widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  return writeFlushAndClose(file, bytes);
}

bool writeToDisk(const std::string& path, std::string_view bytes) {
  const auto name = win32::widen(path);
  const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  if (writeFlushAndClose(file, bytes)) return true;
  DeleteFileW(name.c_str());
  return false;
}

}  // namespace vorna::fs
