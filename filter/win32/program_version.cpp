#include <windows.h>

#include <vector>

#include "startup/program_version.h"
#include "win32/executable_path.h"

namespace vorna::startup {

// The fixed file version of the running executable's version resource, which holds
// major, minor, 0, revision.
ProgramVersion runningProgramVersion() {
  const auto path = win32::executablePath();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<char> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr) return {};
  return {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionLS)};
}

}  // namespace vorna::startup
