#pragma once
// The in-memory settings and their defaults.
#include <cstddef>
#include <optional>
#include <string>

#include "language/language.h"
#include "profile/profile_store.h"
#include "settings/program_files.h"

namespace vorna::settings {

inline constexpr const char* kMainSection = "VORNA";
inline constexpr const char* kAccountsSection = "Accounts";

struct Settings {
  // Language, read once: "1" Italian, "2" English (any other value shows English); none
  // when the file has no value, until start-up writes the default.
  std::optional<language::Language> Language;
  std::string DNSServer;  // dotted IPv4 address, used as it stands
  std::string Detected;   // "0" accounts not redirected, "1" redirected
  std::string MaxMessageMB;  // largest message held for analysis, in MB; empty: the default
  std::string VersionServer; // "address:port" of the version server; empty: the built-in one
  std::string CAFile;        // a PEM file of roots trusted for TLS besides the system's
  std::string HeldMemoryMB;  // memory all sessions hold messages in, in MB; empty: the default

  // The language the interface shows: English while the file has none.
  language::Language interfaceLanguage() const { return Language.value_or(language::Language::English); }
};

inline constexpr std::size_t kDefaultMaxMessageMB = 256;

// MaxMessageMB in bytes: a positive decimal number of MB (at most 4096), else the default.
std::size_t maxMessageBytes(const Settings& settings);

inline constexpr std::size_t kDefaultHeldMemoryMB = 64;

// HeldMemoryMB in bytes: a decimal number of MB (at most 4096; 0 holds every message in
// its temporary file), else the default.
std::size_t heldMemoryBytes(const Settings& settings);

// Reads the settings from VORNA.INI as they are, without defaults.
Settings loadSettings(profile::ProfileStore& store, const ProgramFolder& folder);

// The default language for the value of the ProgramFiles variable (none when unset):
// Italian only for the Italian system's folder name, written exactly so.
language::Language defaultLanguage(const std::optional<std::string>& programFiles);

// When the file has no Language: sets the default and writes it to the file at once.
void applyLanguageDefault(Settings& settings, const std::optional<std::string>& programFiles,
                          profile::ProfileStore& store, const ProgramFolder& folder);

// Writes the Language setting ("1" or "2"); false when the file could not be written.
bool writeLanguage(language::Language language, profile::ProfileStore& store, const ProgramFolder& folder);

// When Detected is empty: "0" in memory and in the file.
void applyDetectedDefault(Settings& settings, profile::ProfileStore& store, const ProgramFolder& folder);

// Changes Detected in memory and in the file together; false when the file could not be
// written (memory then keeps the value it had).
bool setDetected(Settings& settings, const std::string& value, profile::ProfileStore& store,
                 const ProgramFolder& folder);

}  // namespace vorna::settings
