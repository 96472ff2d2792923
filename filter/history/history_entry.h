#pragma once
// One judged message as the history keeps it: what the recent-messages window and
// `vorna history` show, and what marking it needs (its text is kept beside it, history.h).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "classifier/knowledge.h"
#include "clock/clock.h"
#include "text/ascii.h"

namespace vorna::history {

using EntryId = std::uint64_t;

// An id written in decimal (a text file's name, a command's argument); nothing for any
// other text, or for more digits than an id can have.
inline std::optional<EntryId> entryIdFrom(std::string_view digits) {
  if (digits.empty() || digits.size() > 19) return std::nullopt;
  EntryId id = 0;
  for (const char c : digits) {
    if (!text::isAsciiDigit(c)) return std::nullopt;
    id = id * 10 + static_cast<EntryId>(c - '0');
  }
  return id;
}

struct HistoryEntry {
  EntryId id = 0;          // given by the history, never reused while the history lasts
  clock::LocalTime when;   // when it was judged (local time)
  int account = 0;         // the account number, from 1
  std::string sender;      // the address as the filter reads it (the safe list's form)
  std::string subject;     // decoded, on one line
  std::uint64_t size = 0;  // the message's bytes as the server sent them
  bool spam = false;
  std::string reason;                   // the tag's reason when spam ("Learned   0.953", ...)
  std::optional<double> score;          // the classifier's score, also when it did not decide
  std::optional<classifier::Kind> learned;  // learned since it was judged, and as what
  std::uint64_t textBytes = 0;          // the kept text's size (the history's disk bound)

  bool operator==(const HistoryEntry&) const = default;
};

}  // namespace vorna::history
