#pragma once
// Main, the start-up sequence of the filter: host information, settings with their
// defaults (the language of the interface texts among them), the data version, the
// system and instance checks, the account redirection question, the account table and
// the safe addresses. Loading the main window and opening the listeners follow in the
// program's own main.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "fs/file_system.h"
#include "language/texts.h"
#include "ports/dialogs.h"
#include "profile/profile_store.h"
#include "settings/account_table.h"
#include "settings/error_report.h"
#include "settings/safe_addresses.h"
#include "settings/settings.h"
#include "ports/host_info.h"

namespace vorna::startup {

struct ProgramState {
  settings::Settings settings;
  std::string VersioneProgramma;
  std::string VersioneDati;
  std::string IPAddress;         // the machine's address, kept for the run
  std::string clientIdentifier;  // for the version check
  settings::AccountTable accounts;
  settings::SafeAddressList safeAddresses;

  // The interface texts in the current language, and one of them.
  language::Texts texts() const { return language::Texts(settings); }
  const std::string& text(language::Text id) const { return texts()(id); }
};

struct StartupContext {
  profile::ProfileStore& store;
  fs::FileSystem& files;
  settings::ErrorReporter& errors;
  settings::ProgramFolder folder;
  std::optional<std::string> programFiles;  // the ProgramFiles environment variable
  std::string VersioneProgramma;
};

// What start-up asks of the world besides its files.
struct StartupPorts {
  HostInfo& host;
  Dialogs& dialogs;
  // Claims the per-user single instance; false when another instance runs.
  std::function<bool()> claimSingleInstance;
  // The automatic configuration of the mail client's accounts (detection, saving the
  // found accounts, redirection); the account table is reloaded after it. False when it
  // changed nothing and Detected must stay as it is.
  std::function<bool(ProgramState&)> configureAccounts;
  std::string fallbackDns;      // when the host lists no DNS server
  bool requireNtFamily = true;  // the system check (Windows only)
  // Whether there is a mail client's registry to configure (Windows only): elsewhere
  // start-up never asks, and serves the accounts the settings file holds.
  bool offerAccountConfiguration = true;
};

// A message box with a text in the current language and the program's title.
BoxMessage textBox(const ProgramState& state, language::Text id, Buttons buttons, BoxIcon icon);

// The routine text of an error: "Errore <number> <description> in <routine>".
std::string routineText(const settings::ErrorInfo& error, std::string_view routine);

// The routine of start-up and of the program around it.
inline constexpr std::string_view kMainRoutine = "Main";

// The routine text of a start-up error: "Errore <number> <description> in Main".
std::string mainRoutineText(const settings::ErrorInfo& error);

// Runs start-up up to the main window. Nothing comes back when the program must end:
// a system outside the NT family (NtFamilyOnly), a second instance (AlreadyRunning), a DNS prompt
// left empty, or an error already reported through the error report.
std::optional<ProgramState> Main(StartupContext& context, StartupPorts& ports);

}  // namespace vorna::startup
