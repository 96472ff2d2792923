#pragma once
// The two helpers through which the program reads and writes single settings.
#include <string>

#include "profile/profile_store.h"
#include "settings/program_files.h"

namespace vorna::settings {

// The size of the buffer a setting is read into; at most 254 characters are seen.
inline constexpr std::size_t kIniBufferSize = 255;

// The value of key in section of the profile file at the full path, or empty text.
std::string readSetting(profile::ProfileStore& store, const std::string& section, const std::string& key,
                        const std::string& path);

// Writes key=value into section of the named file in the program folder; false when
// the file could not be written.
bool writeSetting(profile::ProfileStore& store, const ProgramFolder& folder, const std::string& section,
                  const std::string& key, const std::string& value, std::string_view fileName);

}  // namespace vorna::settings
