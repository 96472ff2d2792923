/*
 * Reads take a full path and the fixed buffer size. Writes take a file name and build the path
 * from the program folder.
 */
#include "settings/ini_access.h"

namespace vorna::settings {

std::string readSetting(profile::ProfileStore& store, const std::string& section, const std::string& key,
                        const std::string& path) {
  return store.read(section, key, path, kIniBufferSize);
}

bool writeSetting(profile::ProfileStore& store, const ProgramFolder& folder, const std::string& section,
                  const std::string& key, const std::string& value, std::string_view fileName) {
  return store.write(section, key, value, folder.file(fileName));
}

}  // namespace vorna::settings
