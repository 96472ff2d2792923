// The headless filter for Linux.
#include <cstdlib>
#include <iostream>

#include "clock/clock.h"
#include "posix/console_dialogs.h"
#include "startup/program_state.h"
#include "startup/program_version.h"

using namespace vorna;

namespace {

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

void printSummary(const startup::ProgramState& state, const settings::ProgramFolder& folder) {
  std::cout << "VORNA " << state.VersioneProgramma << " (data " << state.VersioneDati << ") in " << folder.path()
            << "\n"
            << "  language: " << (language::languageIndex(state.settings.Language) == 1 ? "Italian" : "English")
            << "\n"
            << "  accounts: " << state.accounts.NumAccount << "\n"
            << "  safe addresses: " << state.safeAddresses.NumEmailSicure() << "\n";
  for (int n = 1; n <= state.accounts.NumAccount; ++n) {
    const auto& account = state.accounts[n];
    std::cout << "  127.0.0.1:" << settings::localPortOf(n) << " -> " << account.Server << ":" << account.PortNr
              << " (" << account.EmailA << ")\n";
  }
  std::cout << "The POP3 proxy is not part of this build yet; it will listen on the ports above.\n";
}

}  // namespace

int main() {
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  const auto clock = clock::makeSystemClock();
  const auto folder = settings::runningProgramFolder();
  settings::ErrorReporter errors(files, *clock, posix::processConsole(), folder);
  startup::StartupContext context{*store, files, errors, folder, environmentValue("ProgramFiles"),
                                  startup::formatVersion(startup::runningProgramVersion())};
  const auto state = startup::loadProgramState(context);
  if (!state) return EXIT_FAILURE;
  printSummary(*state, folder);
  return EXIT_SUCCESS;
}
