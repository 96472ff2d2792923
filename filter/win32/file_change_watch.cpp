#include "win32/file_change_watch.h"

#include "common/win32/wide_text.h"

namespace vorna::win32 {
namespace {

constexpr DWORD kSettleMilliseconds = 200;

// The file's last write time and size, or zeros when it is not there.
ULONGLONG stampOf(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32 | data.ftLastWriteTime.dwLowDateTime) ^
         (ULONGLONG{data.nFileSizeHigh} << 32 | data.nFileSizeLow);
}

}  // namespace

FileChangeWatch::FileChangeWatch(const std::string& folder, const std::string& fileName, std::function<void()> changed)
    : file_(widen(folder + "\\" + fileName)),
      changed_(std::move(changed)),
      stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  const HANDLE notification = FindFirstChangeNotificationW(
      widen(folder).c_str(), FALSE, FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_SIZE);
  if (notification == INVALID_HANDLE_VALUE || stop_ == nullptr) return;  // no watch: changes count from the next start
  thread_ = std::thread([this, notification] { watch(notification); });
}

FileChangeWatch::~FileChangeWatch() {
  if (stop_ != nullptr) SetEvent(stop_);
  if (thread_.joinable()) thread_.join();
  if (stop_ != nullptr) CloseHandle(stop_);
}

void FileChangeWatch::watch(HANDLE notification) {
  auto seen = stampOf(file_);
  const HANDLE waits[] = {notification, stop_};
  while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
    // Let a burst of writes settle: the file is written beside and moved over the old one.
    while (WaitForSingleObject(stop_, kSettleMilliseconds) == WAIT_TIMEOUT) {
      if (!FindNextChangeNotification(notification)) break;
      if (WaitForSingleObject(notification, 0) != WAIT_OBJECT_0) break;
    }
    if (WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0) break;
    const auto now = stampOf(file_);
    if (now != seen && now != 0) {
      seen = now;
      changed_();
    }
    if (!FindNextChangeNotification(notification)) break;
  }
  FindCloseChangeNotification(notification);
}

}  // namespace vorna::win32
