#pragma once
// The history's journal: records appended one after another, each
//
//   length (u32) | payload | FNV-1a 64 of the payload (u64)      little-endian
//
// where the payload is a type byte and its fields: Added (a whole entry), Learned (an
// id and a kind) or Dropped (an id). A record is appended whole and flushed, so a crash
// can only leave the last one cut: reading stops at the first record that is cut or does
// not match its checksum, and what came before stands. The journal is compacted (its
// live entries written as Added records to a new file moved over it) when it has grown
// well past them, so its size stays bounded.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "history/history_entry.h"

namespace vorna::history {

struct Added {
  HistoryEntry entry;
};
struct Learned {
  EntryId id = 0;
  classifier::Kind kind = classifier::Kind::Spam;
};
struct Dropped {
  EntryId id = 0;
};
using Record = std::variant<Added, Learned, Dropped>;

std::string encodeRecord(const Record& record);

struct JournalReading {
  std::map<EntryId, HistoryEntry> entries;  // the live entries, oldest first
  EntryId lastId = 0;                       // the highest id met
  std::size_t records = 0;
  std::size_t goodBytes = 0;  // the bytes up to the end of the last whole record
  bool cut = false;           // something followed that is no whole record
};

// Replays the journal's records.
JournalReading readJournal(std::string_view bytes);

// The journal as compaction writes it: one Added record per live entry.
std::string compactJournal(const std::map<EntryId, HistoryEntry>& entries);

// Fields are kept to these lengths (cut on a UTF-8 character boundary).
inline constexpr std::size_t kMaxFieldBytes = 512;

}  // namespace vorna::history
