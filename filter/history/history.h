#pragma once
// The history of judged messages, kept in a folder beside the program (kFolder): a
// journal of the entries (journal.h) and, for each entry, the text the classifier reads
// (`<id>.txt`), so a message can be learned after the fact without fetching it again.
//
// Bounded: the newest `entries` are kept, and fewer when their texts would take more than
// `textBytes`; an older entry is dropped with its text. Written safely: an entry's text is
// written whole and flushed first (under its own name: no entry lists it yet), then its
// journal record is appended and flushed, so a crash loses at most the message being
// recorded (a cut last record is ignored; a text nobody lists is written over by the next
// entry to take its id, or removed at the next compaction).
//
// Readers (the window, `vorna history`) read the journal as it is and take no lock: it is
// only appended to, or replaced whole. Writers (the running filter's recorder, a mark from
// the window or from `vorna learn ... ID`, in this process or another) take the journal's
// lock, read it as it is then, and write on top of it, so none loses another's records.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "classifier/store_lock.h"
#include "fs/file_system.h"
#include "history/history_entry.h"
#include "settings/program_files.h"

namespace vorna::history {

inline constexpr std::string_view kFolder = "History";
inline constexpr std::string_view kJournalFile = "journal";

struct HistoryLimits {
  std::size_t entries = 1000;
  std::uint64_t textBytes = std::uint64_t{48} << 20;  // with the journal, about 50 MB on disk
  // The journal is compacted once it holds this many records more than live entries.
  std::size_t spareRecords = 1000;
};

class History {
 public:
  History(fs::FileSystem& files, classifier::StoreLocker& locker, const settings::ProgramFolder& programFolder,
          HistoryLimits limits = {});

  // The entries, oldest first.
  std::vector<HistoryEntry> entries() const;
  std::optional<HistoryEntry> entry(EntryId id) const;
  // The text kept for an entry; nothing when the entry or its text is gone.
  std::optional<std::string> readableText(EntryId id) const;
  // The same for an entry just read from entries(), without reading the journal again.
  std::optional<std::string> readableText(const HistoryEntry& listed) const;

  // Adds an entry (its id is given here) with its text, then drops what the bounds no
  // longer hold. Nothing when it could not be written (the history stays as it was).
  std::optional<EntryId> record(HistoryEntry entry, std::string_view readableText);
  // The same for several entries at once, in order, with one pass over the journal: the
  // ids of those written (an entry whose text could not be written is left out).
  struct NewEntry {
    HistoryEntry entry;
    std::string readableText;
  };
  std::vector<EntryId> record(std::vector<NewEntry> batch);

  // Marks the entries learned as kind; those no longer in the history are left out of
  // what it returns (the ids marked, or nothing when the journal could not be written).
  std::optional<std::vector<EntryId>> setLearned(const std::vector<EntryId>& ids, classifier::Kind kind);

  const std::string& folder() const { return folder_; }

 private:
  std::string textPath(EntryId id) const;
  bool compact(const std::map<EntryId, HistoryEntry>& entries);

  fs::FileSystem& files_;
  classifier::StoreLocker& locker_;
  std::string folder_;
  char separator_;
  std::string journal_;
  HistoryLimits limits_;
};

}  // namespace vorna::history
