/*
 * Reads and writes the [Blocklists] section of the settings file. readZoneSection collects Zone01
 * onward into a list without duplicates, blocklistZones falls back to the built-in zones when the
 * section is absent, and saveZoneSection replaces the section in one write.
 */
#include "settings/blocklist_zones.h"

#include "analysis/blocklists.h"
#include "settings/ini_access.h"
#include "text/ascii.h"

namespace vorna::settings {
namespace {

bool named(const std::vector<std::string>& zones, const std::string& zone) {
  for (const auto& listed : zones) {
    if (text::equalsIgnoreAsciiCase(listed, zone)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::vector<std::string>> readZoneSection(profile::ProfileStore& store, const ProgramFolder& folder) {
  const auto path = folder.file(kSettingsFile);
  // A Count line with any value marks the section as present, so Count=0 with no zones yields an
  // empty list instead of the built-in zones.
  const bool counted = !readSetting(store, kBlocklistsSection, "Count", path).empty();
  std::vector<std::string> zones;
  bool any = false;
  for (std::size_t n = 1; n <= analysis::kMostZones; ++n) {
    const auto line = readSetting(store, kBlocklistsSection, "Zone" + text::twoDigits(static_cast<int>(n)), path);
    // The first missing ZoneNN ends the list: with Zone01 and Zone03 but no Zone02, only Zone01 is
    // read.
    if (line.empty()) break;
    any = true;
    const auto zone = analysis::zoneNameOf(line);
    // A line that zoneNameOf rejects still sets any, so the section counts as present even when
    // none of its lines is a valid zone. The duplicate test ignores letter case, so
    // "ZEN.spamhaus.org" after "zen.spamhaus.org" is dropped.
    if (zone && !named(zones, *zone)) zones.push_back(*zone);
  }
  if (!counted && !any) return std::nullopt;
  return zones;
}

std::vector<std::string> blocklistZones(profile::ProfileStore& store, const ProgramFolder& folder) {
  auto zones = readZoneSection(store, folder);
  return zones ? std::move(*zones) : analysis::builtInZones();
}

bool saveZoneSection(const std::vector<std::string>& zones, profile::ProfileStore& store, const ProgramFolder& folder) {
  std::vector<std::string> lines{"Count=" + std::to_string(zones.size())};
  for (std::size_t n = 0; n < zones.size(); ++n) {
    // Numbering starts at Zone01 because that is where readZoneSection begins reading. For two
    // zones the lines are Count=2, Zone01=..., Zone02=...
    lines.push_back("Zone" + text::twoDigits(static_cast<int>(n + 1)) + "=" + zones[n]);
  }
  return store.replaceSection(kBlocklistsSection, lines, folder.file(kSettingsFile));
}

}  // namespace vorna::settings
