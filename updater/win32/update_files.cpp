/*
 * Carries out the update run's file operations with the Windows wide-character calls, widening
 * each UTF-8 path first. Failures become a SystemFailure built from the last error code and its
 * text. HandleWriter owns a handle, writes in chunks and keeps its first failure until close.
 * create returns one, append uses one for a single call, and read streams a file to a callback in
 * 64 KiB pieces.
 */
#include <windows.h>

#include <vector>

#include "win32/system_adapters.h"
#include "text/system_error_text.h"
#include "common/win32/file_version.h"
#include "common/win32/wide_text.h"

namespace vorna::narvel::win32 {
namespace {

using vorna::win32::widen;

// Must run right after the failing call, before anything else can change the thread's last error.
SystemFailure lastFailure() {
  const DWORD code = GetLastError();
  return {static_cast<long>(code), text::systemErrorText(std::error_code(static_cast<int>(code), std::system_category()))};
}

class HandleWriter final : public FileWriter {
 public:
  explicit HandleWriter(HANDLE file) : file_(file) {}
  ~HandleWriter() override {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  bool write(std::string_view bytes) override {
    while (!failure_ && !bytes.empty()) {
      DWORD written = 0;
      // WriteFile takes a DWORD count, so large spans go out in pieces of at most 1 MiB. A short
      // write loops on the remainder.
      const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
      if (!WriteFile(file_, bytes.data(), chunk, &written, nullptr)) failure_ = lastFailure();
      bytes.remove_prefix(written);
    }
    return !failure_;
  }
  FileResult close() override {
    // A second close returns the kept result without touching the handle, and the destructor then
    // skips it.
    if (file_ == INVALID_HANDLE_VALUE) return failure_;
    // A write failure outranks a close failure, so the first error is the one reported.
    if (!CloseHandle(file_) && !failure_) failure_ = lastFailure();
    file_ = INVALID_HANDLE_VALUE;
    return failure_;
  }

 private:
  HANDLE file_;
  FileResult failure_;
};

}  // namespace

bool Win32UpdateFiles::exists(const std::string& path) const {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  // Folders count as absent.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<clock::LocalTime> Win32UpdateFiles::modified(const std::string& path) const {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  FILETIME local{};
  SYSTEMTIME t{};
  // The stored write time is UTC, so it is shifted to local time before being split into fields.
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &t)) return std::nullopt;
  return clock::LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wDayOfWeek};
}

// Through a file beside the target, so a copy that fails half way leaves the target whole.
FileResult Win32UpdateFiles::copy(const std::string& from, const std::string& to) {
  // A leftover .copy file is overwritten, and it is deleted on either failure.
  const auto fresh = widen(to + ".copy");
  if (!CopyFileW(widen(from).c_str(), fresh.c_str(), FALSE)) {
    const auto failure = lastFailure();
    DeleteFileW(fresh.c_str());
    return failure;
  }
  if (!MoveFileExW(fresh.c_str(), widen(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const auto failure = lastFailure();
    DeleteFileW(fresh.c_str());
    return failure;
  }
  return {};
}

FileResult Win32UpdateFiles::replace(const std::string& from, const std::string& to) {
  // COPY_ALLOWED lets the move cross volumes. WRITE_THROUGH returns only once the data is on disk.
  if (MoveFileExW(widen(from).c_str(), widen(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH))
    return {};
  return lastFailure();
}

void Win32UpdateFiles::remove(const std::string& path) { DeleteFileW(widen(path).c_str()); }

std::unique_ptr<FileWriter> Win32UpdateFiles::create(const std::string& path, SystemFailure& failure) {
  // CREATE_ALWAYS empties an existing file. No sharing keeps others out until the writer closes.
  const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    failure = lastFailure();
    return nullptr;
  }
  return std::make_unique<HandleWriter>(file);
}

bool Win32UpdateFiles::append(const std::string& path, std::string_view bytes) {
  const HANDLE file = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  HandleWriter writer(file);
  // close returns an empty result on success, so this is true only if every byte and the close
  // succeeded.
  return writer.write(bytes) && !writer.close();
}

FileResult Win32UpdateFiles::read(const std::string& path, const std::function<bool(std::string_view)>& piece) {
  const HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastFailure();
  std::vector<char> buffer(1 << 16);
  FileResult failure;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
      failure = lastFailure();
      break;
    }
    // Zero bytes means end of file. A callback returning false stops early, which still counts as
    // success.
    if (got == 0 || !piece(std::string_view(buffer.data(), got))) break;
  }
  CloseHandle(file);
  return failure;
}

std::optional<VersionNumber> Win32UpdateFiles::programVersion(const std::string& path) const {
  return vorna::win32::fileVersionOf(widen(path));
}

}  // namespace vorna::narvel::win32
