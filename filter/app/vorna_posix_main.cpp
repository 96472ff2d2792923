// The headless filter for Linux: the same start-up, proxy and analysis as VORNA.exe,
// with messages on the terminal.
#include <csignal>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <cstdlib>
#include <iostream>

#include "clock/clock.h"
#include "env/environment.h"
#include "net/blocklist_service.h"
#include "net/pop3_proxy.h"
#include "net/run_loop.h"
#include "net/version_client.h"
#include "accounts/accounts_command.h"
#include "safelist/safe_command.h"
#include "language/texts.h"
#include "posix/file_watch.h"
#include "posix/console_dialogs.h"
#include "posix/host_info.h"
#include "posix/single_instance.h"
#include "startup/escaped_exception.h"
#include "startup/program_state.h"
#include "startup/program_version.h"
#include "vorna_build_version.h"

using namespace vorna;

namespace {

void printListeners(const startup::ProgramState& state, int offset, const std::string& dnsServer) {
  std::cout << "VORNA " << state.VersioneProgramma << " (data " << state.VersioneDati << "), DNS server "
            << dnsServer << "\n";
  for (int n = 1; n <= state.accounts.NumAccount; ++n) {
    const auto& account = state.accounts[n];
    std::cout << "  127.0.0.1:" << settings::localPortOf(n) + offset << " -> " << account.Server << ":"
              << account.PortNr << " (" << account.EmailA << ")\n";
  }
  std::cout << "  control port 127.0.0.1:" << net::kControlPort + offset << std::endl;
}

// `vorna accounts ...`: the account rules on the command line, on the program folder's
// VORNA.INI; no filter is started.
int accountsCommand(int argc, char** argv) {
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  const auto folder = settings::runningProgramFolder();
  auto settings = settings::Carica_Impostazioni(*store, folder);
  settings::AccountTable table;
  settings::Carica_Account_INI(table, *store, folder);
  const auto texts = language::Carica_Testi();
  posix::ConsoleDialogs messages(std::cin, std::cerr, false);
  accounts::AccountWindowContext context{settings, table, *store, folder, messages,
                                         [&](int entry) { return texts(entry, settings.Language); }};
  return accounts::runAccountsCommand(std::vector<std::string>(argv + 2, argv + argc), context, std::cout, std::cerr);
}

// `vorna safe ...`: the safe-address rules on the command line, on the program folder's
// VORNA.TXT; no filter is started.
int safeCommand(int argc, char** argv) {
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  const auto folder = settings::runningProgramFolder();
  const auto settings = settings::Carica_Impostazioni(*store, folder);
  settings::SafeAddressList list;
  settings::Carica_Email_Sicure(list, files, folder);
  const auto texts = language::Carica_Testi();
  posix::ConsoleDialogs messages(std::cin, std::cerr, false);
  safelist::SafeAddressContext context{list, files, folder, messages, settings.Language,
                                       [&](int entry) { return texts(entry, settings.Language); }};
  return safelist::runSafeCommand(std::vector<std::string>(argv + 2, argv + argc), context, std::cout, std::cerr);
}

// Start-up, then the engine until it is told to stop.
int run(fs::StdFileSystem& files, const settings::ProgramFolder& folder, Dialogs& dialogs,
        settings::ErrorReporter& errors) {
  const auto store = profile::makePlatformProfileStore(files);
  startup::StartupContext context{*store, files, errors, folder, env::environmentValue("ProgramFiles"),
                                  startup::formatVersion(startup::runningProgramVersion())};
  posix::PosixHostInfo host(files);
  startup::StartupPorts ports{host, dialogs, posix::acquireSingleInstance,
                              [&dialogs](startup::ProgramState& state) { startup::reportNoMailClient(state, dialogs); },
                              VORNA_FALLBACK_DNS, false};
  auto state = startup::Main(context, ports);
  if (!state) return EXIT_FAILURE;

  // Test and demo hooks: every local port moved by an offset, DNS queries to another port.
  const int offset = env::environmentNumber("VORNA_PORT_OFFSET", 0);
  const auto& dnsServer = state->settings.DNSServer;
  asio::io_context io;
  net::DnsClient dns(io, dialogs);
  net::BlocklistService blocklists(io, dns, [](const analysis::BlocklistRow&) {});
  blocklists.setServer(dnsServer, static_cast<std::uint16_t>(env::environmentNumber("VORNA_DNS_PORT", 53)));

  net::ProxyEvents events;
  events.controlCommand = [&io] { io.stop(); };
  events.error = [&errors](const settings::ErrorInfo& error, const std::string& routine) {
    errors.Scrivi_Log(error, routine);
  };
  events.logOnly = [&errors](const settings::ErrorInfo& error, const std::string& routine) {
    errors.appendLog(error, routine);
  };
  events.verdict = [](int account, const analysis::Verdict& verdict) {
    std::cout << "account " << account << ": "
              << (verdict.spam ? "spam, tagged (" + verdict.Motivo + ")" : std::string("clean")) << std::endl;
  };
  net::Pop3Proxy proxy(io, blocklists, events);
  proxy.setSafeAddresses(state->safeAddresses.EmailSicure);
  proxy.setSessionLimits({settings::maxMessageBytes(state->settings)});
  try {
    proxy.Inizializzazione_Socket(state->accounts, offset, static_cast<std::uint16_t>(net::kControlPort + offset));
  } catch (const net::ListenError& error) {
    const settings::ErrorInfo info{error.code().value(), error.what()};
    // Like VORNA.exe once its window is up: reported, and the ports that opened serve.
    errors.Scrivi_Log(info, startup::mainRoutineText(info));
  }
  printListeners(*state, offset, dnsServer);

  // Account changes made while the filter runs take effect at once.
  posix::FileWatch settingsWatch(io, folder.path(), std::string(settings::kSettingsFile), [&] {
    settings::AccountTable accounts;
    settings::Carica_Account_INI(accounts, *store, folder);
    try {
      proxy.updateAccounts(accounts);
    } catch (const net::ListenError& error) {
      const settings::ErrorInfo info{error.code().value(), error.what()};
      errors.Scrivi_Log(info, startup::routineText(info, net::Pop3Proxy::kAccountChangeRoutine));
    }
    std::cout << "accounts changed: " << accounts.NumAccount << " served" << std::endl;
  });
  // The same for the safe addresses: the next message is judged with the new list.
  posix::FileWatch safeListWatch(io, folder.path(), std::string(settings::kSafeAddressFile), [&] {
    settings::SafeAddressList list;
    settings::Carica_Email_Sicure(list, files, folder);
    proxy.setSafeAddresses(list.EmailSicure);
    std::cout << "safe addresses changed: " << list.NumEmailSicure() << std::endl;
  });

  // The version check, only with a server of the user's choice: no updater on Linux, so
  // its outcome is one line.
  net::VersionClient versionClient(io);
  if (const auto& configured = state->settings.VersionServer; !configured.empty()) {
    const version::Request request{state->clientIdentifier, state->VersioneProgramma, state->VersioneDati};
    const auto server = net::parseVersionServer(configured);
    if (!server) {
      std::cout << "version check: VersionServer is not address:port: " << configured << std::endl;
    } else {
      versionClient.Colloquio_VORNAServer(*server, request, [&state](const version::CheckOutcome& outcome) {
        std::cout << version::outcomeLine(outcome, state->VersioneProgramma, state->VersioneDati) << std::endl;
      });
    }
  }

  asio::signal_set stop(io, SIGINT, SIGTERM);
  stop.async_wait([&io](std::error_code, int) { io.stop(); });
  net::runReportingFailures(io, [&errors](std::exception_ptr escaped) {
    startup::reportEscaped(errors, escaped, net::kEngineRoutine);
  });
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "accounts") return accountsCommand(argc, argv);
  if (argc >= 2 && std::string(argv[1]) == "safe") return safeCommand(argc, argv);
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
