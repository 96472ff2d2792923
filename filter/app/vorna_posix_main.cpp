// The headless filter for Linux: the same start-up, proxy and analysis as VORNA.exe,
// with messages on the terminal.
#include <csignal>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "clock/clock.h"
#include "env/environment.h"
#include "fs/replace_file.h"
#include "accounts/accounts_command.h"
#include "app/serving.h"
#include "app/teaching.h"
#include "blocklists/health_file.h"
#include "blocklists/lists_command.h"
#include "classifier/file_store_locker.h"
#include "classifier/store_file.h"
#include "history/recorder.h"
#include "language/texts.h"
#include "net/engine.h"
#include "posix/console_dialogs.h"
#include "posix/file_watch.h"
#include "posix/host_info.h"
#include "posix/single_instance.h"
#include "safelist/safe_command.h"
#include "settings/blocklist_zones.h"
#include "startup/escaped_exception.h"
#include "startup/program_state.h"
#include "startup/program_version.h"
#include "vorna_build_version.h"

using namespace vorna;

namespace {

// With no account nothing is served: say how to add one.
void printNoAccountHint(const startup::ProgramState& state) {
  std::cout << "  " << state.text(language::Text::NoAccountServed) << std::endl;
}

void printListeners(const startup::ProgramState& state, int offset, const std::string& dnsServer) {
  std::cout << "VORNA " << state.VersioneProgramma << " (data " << state.VersioneDati << "), DNS server "
            << dnsServer << "\n";
  if (state.accounts.NumAccount == 0) printNoAccountHint(state);
  for (int n = 1; n <= state.accounts.NumAccount; ++n) {
    const auto& account = state.accounts[n];
    std::cout << "  127.0.0.1:" << settings::localPortOf(n) + offset << " -> " << account.Server << ":"
              << account.PortNr << " (" << account.EmailA << ")\n";
  }
  std::cout << "  control port 127.0.0.1:" << net::kControlPort + offset << std::endl;
}

// What the listeners serve, to tell an account change from another change of VORNA.INI.
std::string servedText(const settings::AccountTable& accounts) {
  std::string text;
  for (int n = 1; n <= accounts.NumAccount; ++n) {
    const auto& account = accounts[n];
    text += account.EmailA + '\n' + account.Server + '\n' + account.PortNr + '\n' +
            settings::securityText(account.security) + account.unknownSecurity + '\n';
  }
  return text;
}

// `vorna accounts ...`: the account rules on the command line, on the program folder's
// VORNA.INI; no filter is started.
int accountsCommand(int argc, char** argv) {
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  const auto folder = settings::runningProgramFolder();
  auto settings = settings::loadSettings(*store, folder);
  // A command that changes the table leaves the file start-up would: its defaults first.
  if (argc >= 3 && std::string(argv[2]) != "list") {
    settings::applyLanguageDefault(settings, env::environmentValue("ProgramFiles"), *store, folder);
    settings::applyDetectedDefault(settings, *store, folder);
  }
  settings::AccountTable table;
  settings::loadAccounts(table, *store, folder);
  posix::ConsoleDialogs messages(std::cin, std::cerr, false);
  accounts::AccountWindowContext context{settings, table, *store, folder, messages, language::Texts(settings)};
  return accounts::runAccountsCommand(std::vector<std::string>(argv + 2, argv + argc), context, std::cout, std::cerr);
}

// `vorna safe ...`: the safe-address rules on the command line, on the program folder's
// VORNA.TXT; no filter is started.
int safeCommand(int argc, char** argv) {
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  const auto folder = settings::runningProgramFolder();
  const auto settings = settings::loadSettings(*store, folder);
  settings::SafeAddressList list;
  settings::loadSafeAddresses(list, files, folder);
  posix::ConsoleDialogs messages(std::cin, std::cerr, false);
  safelist::SafeAddressContext context{list, files, folder, messages, language::Texts(settings)};
  return safelist::runSafeCommand(std::vector<std::string>(argv + 2, argv + argc), context, std::cout, std::cerr);
}

// `vorna lists ...`: the blocklists in VORNA.INI, with the health a running filter last
// wrote to VORNA.BLS; no filter is started.
int listsCommand(int argc, char** argv) {
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  const auto folder = settings::runningProgramFolder();
  const auto settings = settings::loadSettings(*store, folder);
  posix::ConsoleDialogs messages(std::cin, std::cerr, false);
  std::optional<analysis::BlocklistHealth> health;
  if (const auto text = files.readAll(folder.file(settings::kBlocklistHealthFile))) {
    health = blocklists::parseHealthFile(*text);
  }
  blocklists::ZoneListContext context{*store, folder, messages, language::Texts(settings)};
  return blocklists::runListsCommand(std::vector<std::string>(argv + 2, argv + argc), context, health, std::cout,
                                     std::cerr);
}

// Keeps VORNA.BLS, for `vorna lists`: written at start, then a little after lookups
// may have changed the health (a verdict, a zone set aside, a new zone list), so that a
// busy filter writes it at most every two seconds.
class HealthFileWriter {
 public:
  HealthFileWriter(net::Engine& engine, std::string path) : engine_(engine), path_(std::move(path)), timer_(engine.context()) {}

  void write() {
    engine_.requestBlocklistHealth([this](const analysis::BlocklistHealth& health) {
      if (written_ && written_->zones == health.zones) return;
      if (fs::replaceFileContent(path_, blocklists::healthFileText(health))) written_ = health;
    });
  }
  void soon() {
    if (pending_) return;
    pending_ = true;
    timer_.expires_after(std::chrono::seconds(2));
    timer_.async_wait([this](std::error_code error) {
      pending_ = false;
      if (!error) write();
    });
  }

 private:
  net::Engine& engine_;
  std::string path_;
  asio::steady_timer timer_;
  bool pending_ = false;
  std::optional<analysis::BlocklistHealth> written_;
};

// Start-up, then the engine on this thread until it is told to stop.
int run(fs::StdFileSystem& files, const settings::ProgramFolder& folder, Dialogs& dialogs,
        settings::ErrorReporter& errors) {
  const auto store = profile::makePlatformProfileStore(files);
  auto context = app::startupContext(*store, files, errors, folder);
  posix::PosixHostInfo host(files);
  // No mail client's registry here: start-up never asks, and serves what VORNA.INI holds.
  startup::StartupPorts ports{host, dialogs, posix::acquireSingleInstance,
                              [](startup::ProgramState&) { return false; }, VORNA_FALLBACK_DNS, false, false};
  auto state = startup::Main(context, ports);
  if (!state) return EXIT_FAILURE;

  // Every judged message goes to the history once released (`vorna history`); the
  // recorder outlives the engine that hands it messages.
  classifier::FileStoreLocker historyLocker;
  history::History history(files, historyLocker, folder);
  history::Recorder recorder(history, clock::systemClock());

  SameThreadDispatch ui;
  net::Engine engine(ui, dialogs, errors);
  HealthFileWriter healthFile(engine, folder.file(settings::kBlocklistHealthFile));
  net::EngineEvents events;
  // No registry here: both control commands only end the filter.
  events.controlCommand = [&engine] { engine.stop(); };
  events.endKeepingAccounts = [&engine] { engine.stop(); };
  events.verdicts = [&healthFile](const std::vector<net::AccountVerdict>& verdicts) {
    for (const auto& [account, verdict] : verdicts) {
      std::cout << "account " << account << ": "
                << (verdict.spam ? "spam, tagged (" + verdict.Motivo + ")" : std::string("clean")) << std::endl;
    }
    healthFile.soon();
  };
  // A zone set aside is said once, as it happens.
  events.zoneSetAside = [&](const analysis::ZoneSetAside& setAside) {
    std::cout << "blocklist " << setAside.health.zone << ": "
              << blocklists::healthText(setAside.health, setAside.at, state->settings.interfaceLanguage())
              << std::endl;
    healthFile.soon();
  };
  engine.setEvents(std::move(events));
  auto setup = app::engineSetup(*state);
  const auto learned = app::loadLearned(files, *store, folder);
  setup.learned = learned.filter;
  setup.zones = settings::blocklistZones(*store, folder);
  auto zones = setup.zones;
  recorder.setScorer(learned.filter);
  engine.setRecorder([&recorder](history::JudgedMessage message) { recorder.judged(std::move(message)); });
  app::startServing(engine, setup, errors, [] {});
  printListeners(*state, setup.portOffset, setup.dnsServer);
  healthFile.write();
  std::cout << app::learnedStateText(learned, state->texts()) << std::endl;

  // Account and blocklist changes made while the filter runs take effect at once.
  auto& io = engine.context();
  auto served = servedText(state->accounts);
  posix::FileWatch settingsWatch(io, folder.path(), std::string(settings::kSettingsFile), [&] {
    settings::AccountTable accounts;
    settings::loadAccounts(accounts, *store, folder);
    engine.updateAccounts(accounts);
    if (auto now = servedText(accounts); now != served) {
      served = std::move(now);
      std::cout << "accounts changed: " << accounts.NumAccount << " served" << std::endl;
      if (accounts.NumAccount == 0) printNoAccountHint(*state);
    }
    if (auto now = settings::blocklistZones(*store, folder); now != zones) {
      zones = std::move(now);
      engine.setBlocklistZones(zones);
      std::cout << "blocklists changed: " << zones.size() << " asked" << std::endl;
      healthFile.soon();
    }
  });
  // The same for the safe addresses: the next message is judged with the new list.
  posix::FileWatch safeListWatch(io, folder.path(), std::string(settings::kSafeAddressFile), [&] {
    settings::SafeAddressList list;
    settings::loadSafeAddresses(list, files, folder);
    engine.setSafeAddresses(list.EmailSicure);
    std::cout << "safe addresses changed: " << list.NumEmailSicure() << std::endl;
  });

  // What `vorna learn` taught judges the next message.
  posix::FileWatch learnedWatch(io, folder.path(), std::string(classifier::kStoreFile), [&] {
    const auto relearned = app::loadLearned(files, *store, folder);
    engine.setLearnedJudge(relearned.filter);
    recorder.setScorer(relearned.filter);
    std::cout << app::learnedStateText(relearned, state->texts()) << std::endl;
  });

  // The version check, only with a server of the user's choice: no updater on Linux, so
  // its outcome is one line.
  if (const auto& configured = state->settings.VersionServer; !configured.empty()) {
    if (const auto server = app::versionServer(state->settings, VORNA_VERSION_SERVER)) {
      engine.checkVersion(*server, app::versionRequest(*state), [&state](const version::CheckOutcome& outcome) {
        std::cout << version::outcomeLine(outcome, state->VersioneProgramma, state->VersioneDati) << std::endl;
      });
    } else {
      std::cout << "version check: VersionServer is not address:port: " << configured << std::endl;
    }
  }

  asio::signal_set stop(io, SIGINT, SIGTERM);
  stop.async_wait([&engine](std::error_code, int) { engine.stop(); });
  engine.run();
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "accounts") return accountsCommand(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "safe") return safeCommand(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "lists") return listsCommand(argc, argv);
  if (argc >= 2 && (std::string(argv[1]) == "learn" || std::string(argv[1]) == "classify")) {
    return app::runTeachingCommand({argv + 1, argv + argc}, std::cout, std::cerr, isatty(STDERR_FILENO) == 1,
                                   "vorna ", posix::processConsole());
  }
  if (argc >= 2 && std::string(argv[1]) == "history") {
    return app::runHistoryCommand({argv + 2, argv + argc}, std::cout, std::cerr);
  }
#ifdef __GLIBC__
  // Held messages are large and short-lived: with a fixed threshold every such buffer is
  // mapped on its own and given back when freed, instead of glibc raising the threshold
  // and keeping freed buffers of earlier messages in the heap.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  fs::StdFileSystem files;
  const auto clock = clock::makeSystemClock();
  const auto folder = settings::runningProgramFolder();
  auto& dialogs = posix::processConsole();
  settings::ErrorReporter errors(files, *clock, dialogs, folder);
  try {
    return run(files, folder, dialogs, errors);
  } catch (...) {
    startup::reportEscaped(errors, std::current_exception(), startup::kMainRoutine);
    return EXIT_FAILURE;
  }
}
