#pragma once
// The updater never leaves the user without mail: whatever became of its run, or without
// one, it ends by starting the filter again when the filter does not run.
#include <string>

#include "core/entry_table.h"
#include "core/ports.h"

namespace vorna::narvel {

inline constexpr const char* kFilterFileName = "VORNA.exe";

// The filter's program: entry 01's file, which by convention is the filter, unless it is
// the updater itself; else VORNA.exe beside the updater, where the filter starts it from.
std::string filterProgram(const EntryTable& table, const std::string& updaterFolder);

// Starts the filter when it does not run and its program exists; the launcher's failure.
FileResult restartFilter(const EntryTable& table, const std::string& updaterFolder, UpdateFiles& files,
                         Launcher& launcher);

}  // namespace vorna::narvel
