#pragma once
// What the filter learned from its user, as both programs use it: the store loaded at
// start (and again when it changes) into the engine's last step, and the teaching
// commands (`vorna learn ...`, `VORNA.exe /learn ...`), which start no filter.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "classifier/learned_filter.h"
#include "classifier/store_lock.h"
#include "clock/clock.h"
#include "fs/file_system.h"
#include "language/texts.h"
#include "ports/dialogs.h"
#include "profile/profile_store.h"
#include "settings/program_files.h"

namespace vorna::app {

struct LearnedStart {
  // What judges the messages the fixed rules let through; none when the store could not
  // be read (the filter goes on with the fixed rules alone).
  std::shared_ptr<const classifier::LearnedFilter> filter;
  bool unreadable = false;
};

// VORNA.LRN and the [Learning] settings of the program folder.
LearnedStart loadLearned(fs::FileSystem& files, profile::ProfileStore& store, const settings::ProgramFolder& folder);

// What the user is told of it: the store's message (StoreDamaged) when it cannot be
// read, else how much was learned (LearnedSoFar).
std::string learnedStateText(const LearnedStart& learned, const language::Texts& texts);

// words: the command ("learn" or "classify") and its arguments; program: how the usage
// spells a command ("vorna ", "VORNA.exe /"). `learn` with IDs learns recorded messages
// (history_command.h), asking through dialogs whether to add a sender to the safe
// addresses. Returns the exit status.
int runTeachingCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& errors,
                       bool progressInPlace, const std::string& program, Dialogs& dialogs);

// Learns the messages under a folder as `learn` does (the recent-messages window's
// button, on a thread of its own); the lines it would print, on one line. Each line of
// progress or of a message that could not be read goes to `line` as it is written.
std::string learnFromFolder(const std::string& path, classifier::Kind kind, fs::FileSystem& files,
                            profile::ProfileStore& store, const settings::ProgramFolder& folder,
                            const clock::Clock& clock, const language::Texts& texts, classifier::StoreLocker& locker,
                            const std::function<void(const std::string&)>& line);

// `history [--last N]`: words are its arguments.
int runHistoryCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& errors);

}  // namespace vorna::app
