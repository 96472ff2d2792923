#pragma once
// Teaching and asking the classifier from the command line:
//
//   vorna learn spam|ham PATH...   learns every message under the paths (mail_files.h)
//   vorna classify PATH...         one line per message: score, verdict, where
//
// (VORNA.exe takes the same as /learn and /classify.) Learning shows its progress (a
// count and a rate) on long runs and ends with a summary: learned, already known, moved,
// unreadable. What it reads is learned into VORNA.LRN under the store's lock (teacher.h)
// at the end, and on a long run every couple of million tokens, so that its memory stays
// bounded and a run cut short keeps what it had learned. Exit status: 0 done, 1
// something unreadable or the store unusable or not written, 2 misused.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "classifier/learning_settings.h"
#include "classifier/mail_files.h"
#include "classifier/store_lock.h"
#include "clock/clock.h"
#include "clock/steady_clock.h"
#include "fs/file_system.h"
#include "language/texts.h"
#include "settings/program_files.h"

namespace vorna::classifier {

struct TeachingContext {
  fs::FileSystem& files;
  StoreLocker& locker;  // who may change VORNA.LRN (store_lock.h)
  const settings::ProgramFolder& folder;
  LearningSettings settings;
  language::Texts texts;                       // the interface texts in the user's language
  const clock::Clock& clock;                   // the day of learning
  const clock::SteadyClock& steady;            // the progress's rate
  MessageWalk walk = walkMessages;
  bool progressInPlace = false;  // a terminal: progress overwrites its line
  std::string program = "vorna ";  // how the commands are spelled in the usage: "VORNA.exe /"
};

int runLearnCommand(const std::vector<std::string>& words, const TeachingContext& context, std::ostream& out,
                    std::ostream& errors);
int runClassifyCommand(const std::vector<std::string>& words, const TeachingContext& context, std::ostream& out,
                       std::ostream& errors);

}  // namespace vorna::classifier
