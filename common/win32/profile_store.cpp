#include <windows.h>

#include "profile/profile_store.h"

namespace vorna::profile {

std::string Win32ProfileStore::read(const std::string& section, const std::string& key, const std::string& path,
                                    std::size_t bufferSize) {
  std::string buffer(bufferSize, '\0');
  const DWORD copied = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(),
                                                static_cast<DWORD>(bufferSize), path.c_str());
  buffer.resize(copied);
  return buffer;
}

void Win32ProfileStore::write(const std::string& section, const std::string& key, const std::string& value,
                              const std::string& path) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
}

void Win32ProfileStore::replaceSection(const std::string& section, const std::vector<std::string>& lines,
                                       const std::string& path) {
  // The section text is a list of NUL-terminated lines ended by one more NUL.
  std::string block;
  for (const auto& line : lines) {
    block += line;
    block += '\0';
  }
  block += '\0';
  WritePrivateProfileSectionA(section.c_str(), block.c_str(), path.c_str());
}

std::unique_ptr<ProfileStore> makePlatformProfileStore(fs::FileSystem&) {
  return std::make_unique<Win32ProfileStore>();
}

}  // namespace vorna::profile
