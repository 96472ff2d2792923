/*
 * Runs the setup program's /restore and /quit modes in place of a normal start, chosen by the
 * first command-line argument compared without regard to ASCII case. Both modes end a running
 * filter by sending a command to its control port and waiting for it to go; /restore then restores
 * the mail accounts from the profile store. Failures go to the log through an error reporter built
 * with NoDialogs, and an exception in either mode becomes that mode's failure status.
 */
#include "app/setup_modes.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "accounts/full_restore.h"
#include "clock/clock.h"
#include "env/environment.h"
#include "fs/file_system.h"
#include "net/control_client.h"
#include "net/pop3_proxy.h"
#include "profile/profile_store.h"
#include "settings/error_report.h"
#include "text/ascii.h"
#include "win32/registry.h"
#include "win32/single_instance.h"
#include "common/win32/wide_text.h"

namespace vorna::app {
namespace {

using namespace std::chrono_literals;

// A filter that is starting opens its control port only after the start-up steps.
constexpr auto kControlPortPatience = 10s;
// Ending writes the safe addresses and closes every connection first.
constexpr auto kEndPatience = 30s;

// Returns the first argument after the program name as narrow text, or empty when there is none or
// the command line cannot be split; the array is freed before returning.
std::string firstArgument() {
  int count = 0;
  const auto words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {};
  std::string first = count > 1 ? win32::narrow(words[1]) : std::string();
  LocalFree(words);
  return first;
}

// Members are built in declaration order, so files, clock, nobody and folder all exist before
// errors, which is constructed from them.
struct Reporting {
  fs::StdFileSystem files;
  std::unique_ptr<clock::Clock> clock = clock::makeSystemClock();
  settings::ProgramFolder folder = settings::runningProgramFolder();
  NoDialogs nobody;
  settings::ErrorReporter errors{files, *clock, nobody, folder};
  // Each log line carries error number 0 and the routine name Setup.
  void log(const std::string& line) { errors.appendLog({0, line}, "Setup"); }
};

// Sends the command to the filter that runs and waits until it has ended.
bool endRunningFilter(std::string_view command, Reporting& report) {
  // Applies the same VORNA_PORT_OFFSET as the filter's engine setup, so a filter started with an
  // offset still receives the command.
  const auto port = static_cast<std::uint16_t>(net::kControlPort + env::environmentNumber("VORNA_PORT_OFFSET", 0));
  // Success needs both steps: the command sent within 10 seconds, then no filter running within 30
  // seconds; either failing logs the port.
  if (net::sendControlText(port, command, kControlPortPatience) && win32::waitUntilNoFilterRuns(kEndPatience)) {
    return true;
  }
  report.log("The running filter did not end through control port " + std::to_string(port));
  return false;
}

int restoreMode() {
  Reporting report;
  using namespace restore_status;
  // With no filter running the restore goes straight to the accounts; a filter that will not end
  // stops the restore before any account is touched.
  if (win32::filterRunning() && !endRunningFilter(net::kControlCommand, report)) return kFilterStillRuns;
  const auto store = profile::makePlatformProfileStore(report.files);
  win32::Win32Registry registry;
  const settings::Settings defaults;  // no box is shown here, so no text is read
  accounts::MailAccounts mail(registry, report.nobody, language::Texts(defaults),
                              [&report](const settings::ErrorInfo& line, const std::string& routine) {
                                report.errors.appendLog(line, routine);
                              });
  // The status says only whether every account came back; the lines about each account reach the
  // log through the callback above.
  return accounts::restoreEveryAccount(mail, *store, report.folder).everyAccountBack() ? kEveryAccountBack
                                                                                       : kNotEveryAccountBack;
}

int quitMode() {
  using namespace quit_status;
  // Checked before Reporting is built, so a quit with nothing to end builds no reporter and writes
  // nothing.
  if (!win32::filterRunning()) return kNoFilterRan;
  Reporting report;
  return endRunningFilter(net::kEndKeepingAccountsCommand, report) ? kFilterEnded : kFilterStillRuns;
}

}  // namespace

std::optional<int> runSetupMode() {
  const auto argument = firstArgument();
  const bool restore = text::equalsIgnoreAsciiCase(argument, "/restore");
  // Any other first argument, or none, leaves the normal start to the caller.
  if (!restore && !text::equalsIgnoreAsciiCase(argument, "/quit")) return std::nullopt;
  // The setup program waits for the status: nothing may end in a box instead.
  try {
    return restore ? restoreMode() : quitMode();
  } catch (...) {
    const auto info = settings::errorInfoOf(std::current_exception());
    Reporting report;
    report.log("Errore " + std::to_string(info.number) + " " + info.description + " in " + argument);
    // An exception gives 1 for /restore even when it came from ending the filter, and 2 for /quit.
    return restore ? restore_status::kNotEveryAccountBack : quit_status::kFilterStillRuns;
  }
}

}  // namespace vorna::app
