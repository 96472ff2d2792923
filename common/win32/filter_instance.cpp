#include "common/win32/filter_instance.h"

#include <windows.h>

namespace vorna::win32 {

std::wstring filterInstanceName() {
  wchar_t user[256] = {};
  DWORD length = 256;
  if (!GetUserNameW(user, &length)) user[0] = 0;
  return L"Local\\VORNA.single-instance." + std::wstring(user);
}

bool filterRunning() {
  // The mutex exists while the process that claimed it does; one that exists but may not
  // be opened (another integrity level) still means a filter runs.
  const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, filterInstanceName().c_str());
  if (mutex == nullptr) return GetLastError() != ERROR_FILE_NOT_FOUND;
  CloseHandle(mutex);
  return true;
}

}  // namespace vorna::win32
