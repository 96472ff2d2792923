#include "startup/program_state.h"

#include "settings/data_file.h"
#include "settings/ini_access.h"
#include "settings/own_listeners.h"
#include "startup/host_info.h"

namespace vorna::startup {
namespace {

// The data version is the third line of VORNA.DAT; without it start-up cannot go on.
const settings::ErrorInfo kNoDataVersion{9, "The data file VORNA.DAT has no data version (fewer than three lines)"};
const settings::ErrorInfo kNoDataFile{53, "The data file VORNA.DAT can be neither read nor created"};

constexpr const char* kDnsPrompt = "DNS Server IP Address";
constexpr const char* kDnsRoutine = "GetIPDNS";

// Step 7: the host's DNS server for this run only. A query that raised its error asks
// the user instead; the typed server is stored, nothing typed ends the program.
bool chooseDnsServer(ProgramState& state, StartupContext& context, StartupPorts& ports) {
  if (const auto server = ports.host.GetIPDNS(ports.dialogs, ports.fallbackDns)) {
    state.settings.DNSServer = *server;
    return true;
  }
  const auto typed = ports.dialogs.ask(kDnsPrompt, kDnsRoutine);
  if (!typed || typed->empty()) return false;
  state.settings.DNSServer = *typed;
  settings::writeSetting(context.store, context.folder, settings::kMainSection, "DNSServer", *typed,
                         settings::kSettingsFile);
  return true;
}

bool loadDataVersion(ProgramState& state, StartupContext& context) {
  const auto dataText = settings::loadDataFile(context.files, context.folder, context.VersioneProgramma);
  const auto dataVersion = dataText ? settings::dataVersionOf(*dataText) : std::nullopt;
  if (!dataVersion) {
    const auto& error = dataText ? kNoDataVersion : kNoDataFile;
    context.errors.report(error, mainRoutineText(error));
    return false;
  }
  state.VersioneDati = *dataVersion;
  return true;
}

// Step 13: accounts not yet redirected are offered the automatic configuration, where
// there is a mail client to configure. Whatever the answer, the accounts the file holds
// are served: on No those typed in by hand (the question comes again at the next start).
void offerAndLoadAccounts(ProgramState& state, StartupContext& context, StartupPorts& ports) {
  settings::applyDetectedDefault(state.settings, context.store, context.folder);
  if (ports.offerAccountConfiguration && state.settings.Detected == "0" &&
      ports.dialogs.show(textBox(state, language::Text::ConfigureAccountsQuestion, Buttons::YesNo,
                                 BoxIcon::Information)) == Answer::Yes &&
      ports.configureAccounts(state)) {
    settings::setDetected(state.settings, "1", context.store, context.folder);
  }
  settings::loadAccounts(state.accounts, context.store, context.folder);
}

// An account whose server is the filter's own port is kept (its number and port stay
// the same) but never served: its sessions get one "-ERR". The user is told which at
// every start until it is corrected.
void reportAccountsPointingAtFilter(const ProgramState& state, Dialogs& dialogs) {
  std::string accounts;
  for (int n = 1; n <= state.accounts.NumAccount; ++n) {
    const auto& account = state.accounts[n];
    if (!settings::pointsAtFilter(account.Server, account.PortNr)) continue;
    accounts += "\r\n" + std::to_string(n) + ": " + account.EmailA + " - " + account.Server + ":" + account.PortNr;
  }
  if (accounts.empty()) return;
  dialogs.show({state.text(language::Text::ServerIsFilter) + "\r\n" + accounts, std::string(settings::kProductName),
                Buttons::Ok, BoxIcon::Exclamation});
}

}  // namespace

BoxMessage textBox(const ProgramState& state, language::Text id, Buttons buttons, BoxIcon icon) {
  return {state.text(id), std::string(settings::kProductName), buttons, icon};
}

std::string routineText(const settings::ErrorInfo& error, std::string_view routine) {
  return "Errore " + std::to_string(error.number) + " " + error.description + " in " + std::string(routine);
}

std::string mainRoutineText(const settings::ErrorInfo& error) { return routineText(error, kMainRoutine); }

std::optional<ProgramState> Main(StartupContext& context, StartupPorts& ports) {
  ProgramState state;
  state.clientIdentifier = clientIdentifier(ports.host.machineAndUser());
  const auto system = ports.host.GetOSVersion().substr(0, 10);
  state.IPAddress = ports.host.GetIPAddress(ports.dialogs).value_or("");  // a raised query is ignored
  state.VersioneProgramma = context.VersioneProgramma;
  state.settings = settings::loadSettings(context.store, context.folder);
  if (state.settings.DNSServer.empty() && !chooseDnsServer(state, context, ports)) return std::nullopt;
  settings::applyLanguageDefault(state.settings, context.programFiles, context.store, context.folder);
  if (!loadDataVersion(state, context)) return std::nullopt;

  if (ports.requireNtFamily && system != "Windows NT") {
    ports.dialogs.show(textBox(state, language::Text::NtFamilyOnly, Buttons::Ok, BoxIcon::Critical));
    return std::nullopt;
  }
  if (!ports.claimSingleInstance()) {
    ports.dialogs.show(textBox(state, language::Text::AlreadyRunning, Buttons::Ok, BoxIcon::Critical));
    return std::nullopt;
  }
  offerAndLoadAccounts(state, context, ports);
  reportAccountsPointingAtFilter(state, ports.dialogs);
  settings::loadSafeAddresses(state.safeAddresses, context.files, context.folder);
  return state;
}

}  // namespace vorna::startup
