/*
 * loadSettings reads the raw strings. maxMessageBytes and heldMemoryBytes derive byte counts from
 * them. At start-up, applyLanguageDefault and applyDetectedDefault fill in missing values through
 * writeLanguage and setDetected.
 */
#include "settings/settings.h"

#include "settings/ini_access.h"
#include "text/ascii.h"

namespace vorna::settings {

namespace {

std::optional<language::Language> languageRead(const std::string& value) {
  // An empty value gives none, so applyLanguageDefault can tell a missing Language from one that
  // languageOf maps.
  if (value.empty()) return std::nullopt;
  return language::languageOf(value);
}

}  // namespace

Settings loadSettings(profile::ProfileStore& store, const ProgramFolder& folder) {
  const auto path = folder.file(kSettingsFile);
  // The brace order must follow the members of Settings. Detected is the only value read from the
  // Accounts section.
  return {languageRead(readSetting(store, kMainSection, "Language", path)),
          readSetting(store, kMainSection, "DNSServer", path),
          readSetting(store, kAccountsSection, "Detected", path),
          readSetting(store, kMainSection, "MaxMessageMB", path),
          readSetting(store, kMainSection, "VersionServer", path),
          readSetting(store, kMainSection, "CAFile", path),
          readSetting(store, kMainSection, "HeldMemoryMB", path)};
}

namespace {

// A number of MB written as at most four decimal digits (blanks around allowed).
std::optional<std::size_t> megabytesOf(const std::string& value) {
  const auto text = text::trimBlanks(value);
  // The four-digit limit caps a value at 9999 before the callers' range checks.
  if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(text::leadingNumber(text));
}

}  // namespace

std::size_t maxMessageBytes(const Settings& settings) {
  const auto mb = megabytesOf(settings.MaxMessageMB).value_or(0);
  // Zero, an unreadable value or anything above 4096 falls back to 256 MB. Shifting by 20
  // multiplies by 1048576, so 10 gives 10485760 bytes.
  return (mb > 0 && mb <= 4096 ? mb : kDefaultMaxMessageMB) << 20;
}

std::size_t heldMemoryBytes(const Settings& settings) {
  // Here 0 is kept as a real value. An unreadable value or 5000 becomes 64 MB.
  const auto mb = megabytesOf(settings.HeldMemoryMB).value_or(kDefaultHeldMemoryMB);
  return (mb <= 4096 ? mb : kDefaultHeldMemoryMB) << 20;
}

language::Language defaultLanguage(const std::optional<std::string>& programFiles) {
  // The comparison is exact and case-sensitive: "c:\programmi" or a trailing backslash gives
  // English.
  return programFiles && *programFiles == "C:\\Programmi" ? language::Language::Italian : language::Language::English;
}

void applyLanguageDefault(Settings& settings, const std::optional<std::string>& programFiles,
                          profile::ProfileStore& store, const ProgramFolder& folder) {
  // A language already read, even one from an unknown value, is never replaced.
  if (settings.Language) return;
  settings.Language = defaultLanguage(programFiles);
  // The write result is ignored, and the default still applies in memory for this run.
  writeLanguage(*settings.Language, store, folder);
}

bool writeLanguage(language::Language language, profile::ProfileStore& store, const ProgramFolder& folder) {
  return writeSetting(store, folder, kMainSection, "Language", language::settingValueOf(language), kSettingsFile);
}

void applyDetectedDefault(Settings& settings, profile::ProfileStore& store, const ProgramFolder& folder) {
  // Memory takes the default even when the file cannot: this run then asks as a first start.
  if (settings.Detected.empty() && !setDetected(settings, "0", store, folder)) settings.Detected = "0";
}

bool setDetected(Settings& settings, const std::string& value, profile::ProfileStore& store,
                 const ProgramFolder& folder) {
  // The file is written first, so memory changes only when the file has taken the value.
  if (!writeSetting(store, folder, kAccountsSection, "Detected", value, kSettingsFile)) return false;
  settings.Detected = value;
  return true;
}

}  // namespace vorna::settings
