#pragma once
// The recent messages on the command line, on the window's presenter:
//
//   vorna history [--last N]       the judged messages, newest first, each with its ID
//   vorna learn spam|ham ID...     learns recorded messages by their ID and marks them
//
// `learn` takes IDs when every argument after the kind is a number; otherwise its
// arguments are mail files and folders (teaching_command.h). Exit status: 0 done, 1
// something could not be learned or written, 2 misused.
#include <iosfwd>
#include <string>
#include <vector>

#include "history/recent_messages.h"

namespace vorna::history {

int runHistoryCommand(const std::vector<std::string>& words, RecentMessages& messages, std::ostream& out,
                      std::ostream& errors);

// words: the kind and the IDs.
int runLearnByIdCommand(const std::vector<std::string>& words, RecentMessages& messages, std::ostream& out,
                        std::ostream& errors);

// Whether `learn`'s arguments (the kind, then the rest) name recorded messages.
bool namesRecordedMessages(const std::vector<std::string>& words);

}  // namespace vorna::history
