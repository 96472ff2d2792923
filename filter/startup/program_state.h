#pragma once
// The start-up steps that read the program's own files: settings with their defaults,
// the interface texts, the data version, the account table and the safe addresses.
#include <optional>
#include <string>

#include "fs/file_system.h"
#include "language/texts.h"
#include "profile/profile_store.h"
#include "settings/account_table.h"
#include "settings/error_report.h"
#include "settings/safe_addresses.h"
#include "settings/settings.h"

namespace vorna::startup {

struct ProgramState {
  settings::Settings settings;
  language::Testi texts;
  std::string VersioneProgramma;
  std::string VersioneDati;
  settings::AccountTable accounts;
  settings::SafeAddressList safeAddresses;
};

struct StartupContext {
  profile::ProfileStore& store;
  fs::FileSystem& files;
  settings::ErrorReporter& errors;
  settings::ProgramFolder folder;
  std::optional<std::string> programFiles;  // the ProgramFiles environment variable
  std::string VersioneProgramma;
};

// The routine text of a start-up error: "Errore <number> <description> in Main".
std::string mainRoutineText(const settings::ErrorInfo& error);

// The file steps of start-up before the system and instance checks: settings with the
// Language default, texts, the data file and its version. A data file without a data
// version is reported through the error report and ends start-up (nothing returned).
std::optional<ProgramState> loadProgramState(StartupContext& context);

// The steps after the checks: the Detected default, the account table when the accounts
// are redirected (Detected "1"), the safe addresses.
void loadAccountsAndSafeAddresses(ProgramState& state, StartupContext& context);

}  // namespace vorna::startup
