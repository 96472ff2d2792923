// Started from a folder of its own by program_folder_test: uses its program folder the
// ways VORNA.exe does and prints, one per line, the folder, the running version, a
// setting written and read back, a log line appended and read back, and whether
// Narvel.exe beside it was started (1 or 0).
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

#include "fs/file_system.h"
#include "profile/profile_store.h"
#include "settings/ini_access.h"
#include "settings/program_files.h"
#include "startup/program_version.h"
#include "win32/updater.h"

using namespace vorna;

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  const auto folder = settings::runningProgramFolder();
  fs::StdFileSystem files;
  profile::Win32ProfileStore store;
  settings::writeSetting(store, folder, "VORNA", "Language", "2", settings::kSettingsFile);
  files.append(folder.file(settings::kLogFile), "logged");
  const std::string lines[] = {
      folder.path(),
      startup::formatVersion(startup::runningProgramVersion()),
      settings::readSetting(store, "VORNA", "Language", folder.file(settings::kSettingsFile)),
      files.readAll(folder.file(settings::kLogFile)).value_or("(no log)"),
      win32::startUpdater(folder) ? "1" : "0",
  };
  for (const auto& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}
