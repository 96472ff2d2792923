#pragma once
// The data file VORNA.DAT: only its third line, the data version, is used.
#include <optional>
#include <string>

#include "fs/file_system.h"
#include "settings/program_files.h"

namespace vorna::settings {

// The four lines of a new data file for the given program version.
std::string newDataFileText(const std::string& VersioneProgramma);

// Makes sure VORNA.DAT exists (creating it for the running version) and returns its
// whole content; nothing when it can be neither read nor created.
std::optional<std::string> loadDataFile(fs::FileSystem& files, const ProgramFolder& folder,
                                        const std::string& VersioneProgramma);

// The third CR LF-separated line without leading and trailing blanks; nothing when the
// text has fewer than three lines.
std::optional<std::string> dataVersionOf(const std::string& dataText);

}  // namespace vorna::settings
