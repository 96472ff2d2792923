// VORNA.exe. Until the main window exists it runs the file steps of start-up and ends.
#include <windows.h>

#include <cstdlib>

#include "clock/clock.h"
#include "startup/program_state.h"
#include "startup/program_version.h"
#include "win32/message_box_dialogs.h"

using namespace vorna;

namespace {

std::optional<std::string> environmentValue(const char* name) {
  char value[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA(name, value, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::string(value, length);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  fs::StdFileSystem files;
  const auto store = profile::makePlatformProfileStore(files);
  const auto clock = clock::makeSystemClock();
  const auto folder = settings::runningProgramFolder();
  win32::MessageBoxDialogs dialogs;
  settings::ErrorReporter errors(files, *clock, dialogs, folder);
  startup::StartupContext context{*store, files, errors, folder, environmentValue("ProgramFiles"),
                                  startup::formatVersion(startup::runningProgramVersion())};
  auto state = startup::loadProgramState(context);
  if (!state) return EXIT_FAILURE;
  startup::loadAccountsAndSafeAddresses(*state, context);
  return EXIT_SUCCESS;
}
