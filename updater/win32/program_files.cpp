#include "program_files.h"

#include <windows.h>

#include <vector>

#include "win32/wide_text.h"

namespace vorna::narvel::win32 {
namespace {

std::wstring executablePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) return path.substr(0, length);
    path.resize(path.size() * 2);  // a long path: try again with room for it
  }
}

}  // namespace

std::string programFolder() {
  const auto path = executablePath();
  return vorna::win32::narrow(path.substr(0, path.find_last_of(L'\\')));
}

ProgramVersion runningVersion() {
  const auto path = executablePath();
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

}  // namespace vorna::narvel::win32
