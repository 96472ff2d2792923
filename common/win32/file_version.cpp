/*
 * Reads the fixed file version from an executable's version resource; two calls first size and
 * then fill the block that VerQueryValueW points into.
 */
#include "common/win32/file_version.h"

#include <windows.h>

#include <vector>

#include "common/win32/executable_path.h"

namespace vorna::win32 {

std::optional<VersionNumber> fileVersionOf(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr) {
    return std::nullopt;
  }
  return VersionNumber{HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionLS)};
}

VersionNumber runningExecutableVersion() { return fileVersionOf(executablePath()).value_or(VersionNumber{}); }

}  // namespace vorna::win32
