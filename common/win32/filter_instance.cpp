#include "win32/filter_instance.h"

#include <windows.h>

namespace vorna::win32 {

std::wstring filterInstanceName() {
  wchar_t user[256] = {};
  DWORD length = 256;
  if (!GetUserNameW(user, &length)) user[0] = 0;
  return L"Local\\VORNA.single-instance." + std::wstring(user);
}

bool filterRunning() {
  const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, filterInstanceName().c_str());
  if (mutex == nullptr) return false;
  CloseHandle(mutex);
  return true;
}

}  // namespace vorna::win32
