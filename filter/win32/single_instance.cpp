#include "win32/single_instance.h"

#include <windows.h>

#include <string>
#include <thread>

namespace vorna::win32 {
namespace {

std::wstring instanceName() {
  wchar_t user[256] = {};
  DWORD length = 256;
  if (!GetUserNameW(user, &length)) user[0] = 0;
  return L"Local\\VORNA.single-instance." + std::wstring(user);
}

}  // namespace

bool claimSingleInstance() {
  // The handle stays open for the life of the process; the system closes it at exit.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, instanceName().c_str());
  return mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

bool filterRunning() {
  // The mutex exists while the process that claimed it does.
  const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, instanceName().c_str());
  if (mutex == nullptr) return GetLastError() != ERROR_FILE_NOT_FOUND;
  CloseHandle(mutex);
  return true;
}

bool waitUntilNoFilterRuns(std::chrono::milliseconds patience) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (filterRunning()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

}  // namespace vorna::win32
