/*
 * Asks Windows for the running module's path, doubling the buffer while the answer fills it.
 */
#include "common/win32/executable_path.h"

#include <windows.h>

namespace vorna::win32 {

std::wstring executablePath() {
  constexpr std::size_t kLongestPath = 32768;
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the size means the path was cut short.
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    if (path.size() >= kLongestPath) return {};
    path.resize(path.size() * 2);  // cut short: ask again with more room
  }
}

}  // namespace vorna::win32
