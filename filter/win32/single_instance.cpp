#include "win32/single_instance.h"

#include <windows.h>

#include <string>

namespace vorna::win32 {

bool claimSingleInstance() {
  wchar_t user[256] = {};
  DWORD length = 256;
  if (!GetUserNameW(user, &length)) user[0] = 0;
  const std::wstring name = L"Local\\VORNA.single-instance." + std::wstring(user);
  // The handle stays open for the life of the process; the system closes it at exit.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  return mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

}  // namespace vorna::win32
