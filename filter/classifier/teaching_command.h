#pragma once
// Teaching and asking the classifier from the command line:
//
//   vorna learn spam|ham PATH...   learns every message under the paths (mail_files.h)
//   vorna classify PATH...         one line per message: score, verdict, where
//
// (VORNA.exe takes the same as /learn and /classify.) Learning shows its progress (a
// count and a rate) on long runs and ends with a summary: learned, already known, moved,
// unreadable. Exit status: 0 done, 1 something unreadable or the store unusable, 2 misused.
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "classifier/learning_settings.h"
#include "classifier/mail_files.h"
#include "clock/clock.h"
#include "clock/steady_clock.h"
#include "fs/file_system.h"
#include "settings/program_files.h"

namespace vorna::classifier {

struct TeachingContext {
  fs::FileSystem& files;
  const settings::ProgramFolder& folder;
  LearningSettings settings;
  std::function<std::string(int entry)> text;  // the interface texts in the user's language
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

// Text entries of the commands and of the store's messages.
inline constexpr int kLearnSummaryText = 81;
inline constexpr int kStoreDamagedText = 82;
inline constexpr int kStoreNotWrittenText = 83;
inline constexpr int kLearnedSoFarText = 84;
inline constexpr int kProgressText = 85;
inline constexpr int kUnreadableText = 86;

// An interface text with %1, %2, ... replaced by the values.
std::string withValues(std::string text, const std::vector<std::string>& values);

}  // namespace vorna::classifier
