#include "settings/settings.h"

#include "settings/ini_access.h"

namespace vorna::settings {

Settings Carica_Impostazioni(profile::ProfileStore& store, const ProgramFolder& folder) {
  const auto path = folder.file(kSettingsFile);
  return {Leggi_INI(store, kMainSection, "Language", path), Leggi_INI(store, kMainSection, "DNSServer", path),
          Leggi_INI(store, kAccountsSection, "Detected", path)};
}

std::string defaultLanguage(const std::optional<std::string>& programFiles) {
  return programFiles && *programFiles == "C:\\Programmi" ? "1" : "2";
}

void applyLanguageDefault(Settings& settings, const std::optional<std::string>& programFiles,
                          profile::ProfileStore& store, const ProgramFolder& folder) {
  if (!settings.Language.empty()) return;
  settings.Language = defaultLanguage(programFiles);
  Scrivi_INI(store, folder, kMainSection, "Language", settings.Language, kSettingsFile);
}

void applyDetectedDefault(Settings& settings, profile::ProfileStore& store, const ProgramFolder& folder) {
  if (settings.Detected.empty()) setDetected(settings, "0", store, folder);
}

void setDetected(Settings& settings, const std::string& value, profile::ProfileStore& store,
                 const ProgramFolder& folder) {
  Scrivi_INI(store, folder, kAccountsSection, "Detected", value, kSettingsFile);
  settings.Detected = value;
}

}  // namespace vorna::settings
