/*
 * Chooses the program that runs the filter and starts it only when the filter is not running and
 * that file exists; restartFilter relies on filterProgram for the path and on the launcher for the
 * start.
 */
#include "core/filter_restart.h"

#include "text/ascii.h"

namespace vorna::narvel {

std::string filterProgram(const EntryTable& table, const std::string& updaterFolder) {
  if (!table.entries.empty()) {
    const auto& first = table.entries.front();
    // Entry 01 is used only when it names a path and its file is not the updater; the name is
    // compared ignoring ASCII case, so any spelling of the updater's name is skipped.
    if (!first.ClientPath.empty() && !text::equalsIgnoreAsciiCase(first.fileName, kProgramFileName))
      return first.ClientPath;
  }
  return updaterFolder + "\\" + kFilterFileName;
}

FileResult restartFilter(const EntryTable& table, const std::string& updaterFolder, UpdateFiles& files,
                         Launcher& launcher) {
  const auto program = filterProgram(table, updaterFolder);
  // A running filter or a missing program both give an empty result, the same as success, so
  // neither case is reported as a failure.
  if (launcher.filterRunning() || !files.exists(program)) return {};
  return launcher.startProgram(program);
}

}  // namespace vorna::narvel
