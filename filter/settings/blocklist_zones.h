#pragma once
// The blocklists the user chose, in a section of VORNA.INI of their own:
//
//   [Blocklists]
//   Count=2
//   Zone01=zen.spamhaus.org
//   Zone02=bl.spamcop.net
//
// one zone a line, in the order they are asked, up to 32. Without the section (no Count
// and no Zone01) the sixteen built-in zones apply, so files written before the choice
// existed are judged as they were; Count=0 is a list without zones.
#include <optional>
#include <string>
#include <vector>

#include "profile/profile_store.h"
#include "settings/program_files.h"

namespace vorna::settings {

inline constexpr const char* kBlocklistsSection = "Blocklists";

// The section's zones, from Zone01 up to the first missing one (at most 32); a line that
// is no zone name, or a zone named twice, is passed over. None without the section.
std::optional<std::vector<std::string>> readZoneSection(profile::ProfileStore& store, const ProgramFolder& folder);

// The zones the filter asks: the section's, or the sixteen built-in ones.
std::vector<std::string> blocklistZones(profile::ProfileStore& store, const ProgramFolder& folder);

// Writes the whole section in one write (Count and the zones); false when it failed.
bool saveZoneSection(const std::vector<std::string>& zones, profile::ProfileStore& store, const ProgramFolder& folder);

}  // namespace vorna::settings
