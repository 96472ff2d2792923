#pragma once
// Tells when a file of a folder has been written or replaced (a change notification on
// the folder, on a thread of its own): the running VORNA.exe follows what `VORNA.exe
// /learn` teaches without polling. The handler runs on the watch's thread; a burst of
// writes is reported once, after it has settled.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>

namespace vorna::win32 {

class FileChangeWatch {
 public:
  FileChangeWatch(const std::string& folder, const std::string& fileName, std::function<void()> changed);
  ~FileChangeWatch();
  FileChangeWatch(const FileChangeWatch&) = delete;
  FileChangeWatch& operator=(const FileChangeWatch&) = delete;

 private:
  void watch(HANDLE notification);

  std::wstring file_;
  std::function<void()> changed_;
  HANDLE stop_;
  std::thread thread_;
};

}  // namespace vorna::win32
