#pragma once
// A message the filter has judged and released, as the engine hands it to the history:
// what the analysis read (the reply to RETR as held, or its first part when the rest
// went to a file), the message's size and the verdict. Turning it into an entry (the
// text the classifier reads, the sender, the subject, the score) is the recorder's work,
// done away from the engine's thread.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "analysis/verdict.h"
#include "history/history_entry.h"

namespace vorna::history {

struct JudgedMessage {
  int account = 0;
  analysis::Verdict verdict;
  std::shared_ptr<const std::string> text;
  std::uint64_t size = 0;
};

// The entry of a judged message (its id and text size are the history's to give), from
// the message as held and its readable text (the subject is read from there, decoded).
HistoryEntry entryOf(const JudgedMessage& message, std::string_view readableText, std::optional<double> score,
                     const clock::LocalTime& when);

}  // namespace vorna::history
