#pragma once
// The user's safe e-mail addresses (VORNA.TXT): mail from them is never tagged.
#include <cstdint>
#include <string>
#include <vector>

#include "fs/file_system.h"
#include "settings/program_files.h"

namespace vorna::settings {

inline constexpr int kMaxSafeAddresses = 500;

struct SafeAddressList {
  std::vector<std::string> EmailSicure;  // entries 1..NumEmailSicure, exactly as read

  std::int16_t NumEmailSicure() const { return static_cast<std::int16_t>(EmailSicure.size()); }
};

// The entries of a safe-address file: every comma-delimited field, at most 500.
std::vector<std::string> parseSafeAddresses(std::string_view fileText);

// Loads VORNA.TXT; a missing (or unreadable) file leaves the list as it was.
void loadSafeAddresses(SafeAddressList& list, const fs::FileSystem& files, const ProgramFolder& folder);

// Rewrites VORNA.TXT with one address per line, each ended by CR LF; one with a comma is
// written between double quotes, so it reads back as one entry.
bool saveSafeAddresses(const std::vector<std::string>& addresses, fs::FileSystem& files, const ProgramFolder& folder);

}  // namespace vorna::settings
