#pragma once
// Narvel.ini as Narvel uses it: its values are paths and URLs, which the program holds in
// UTF-8 like every other path. The file is ANSI text, as Notepad writes it; the profile
// function reads it into wide characters and the value is turned into UTF-8 once, here,
// so a shared folder such as \\srv\Attività is opened as written.
#include "profile/profile_store.h"

namespace vorna::narvel::win32 {

class SettingsReader final : public profile::ProfileStore {
 public:
  std::string read(const std::string& section, const std::string& key, const std::string& path,
                   std::size_t bufferSize) override;
  // Narvel never writes its settings: these throw.
  bool write(const std::string& section, const std::string& key, const std::string& value,
             const std::string& path) override;
  bool replaceSection(const std::string& section, const std::vector<std::string>& lines,
                      const std::string& path) override;
};

}  // namespace vorna::narvel::win32
