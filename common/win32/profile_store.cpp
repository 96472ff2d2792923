#include <windows.h>

#include "profile/profile_store.h"
#include "common/win32/wide_text.h"

namespace vorna::profile {

// The W functions, so that a program folder with any letters in its name will do; the
// names and values go through the ANSI code page as the A functions would take them.

std::string Win32ProfileStore::read(const std::string& section, const std::string& key, const std::string& path,
                                    std::size_t bufferSize) {
  std::wstring buffer(bufferSize, L'\0');
  const DWORD copied = GetPrivateProfileStringW(win32::fromAnsi(section).c_str(), win32::fromAnsi(key).c_str(), L"",
                                                buffer.data(), static_cast<DWORD>(bufferSize),
                                                win32::widen(path).c_str());
  buffer.resize(copied);
  auto value = win32::toAnsi(buffer);
  if (bufferSize > 0 && value.size() > bufferSize - 1) value.resize(bufferSize - 1);  // double-byte code pages
  return value;
}

bool Win32ProfileStore::write(const std::string& section, const std::string& key, const std::string& value,
                              const std::string& path) {
  return WritePrivateProfileStringW(win32::fromAnsi(section).c_str(), win32::fromAnsi(key).c_str(),
                             win32::fromAnsi(value).c_str(), win32::widen(path).c_str()) != 0;
}

bool Win32ProfileStore::replaceSection(const std::string& section, const std::vector<std::string>& lines,
                                       const std::string& path) {
  // The section text is a list of NUL-terminated lines ended by one more NUL.
  std::wstring block;
  for (const auto& line : lines) {
    block += win32::fromAnsi(line);
    block += L'\0';
  }
  block += L'\0';
  return WritePrivateProfileSectionW(win32::fromAnsi(section).c_str(), block.c_str(), win32::widen(path).c_str()) != 0;
}

std::unique_ptr<ProfileStore> makePlatformProfileStore(fs::FileSystem&) {
  return std::make_unique<Win32ProfileStore>();
}

}  // namespace vorna::profile
