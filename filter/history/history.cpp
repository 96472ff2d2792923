#include "history/history.h"

#include "history/journal.h"

namespace vorna::history {
namespace {

constexpr std::string_view kTextSuffix = ".txt";

}  // namespace

History::History(fs::FileSystem& files, classifier::StoreLocker& locker, const settings::ProgramFolder& programFolder,
                 HistoryLimits limits)
    : files_(files),
      locker_(locker),
      folder_(programFolder.file(kFolder)),
      separator_(programFolder.separator()),
      journal_(folder_ + separator_ + std::string(kJournalFile)),
      limits_(limits) {}

std::string History::textPath(EntryId id) const {
  return folder_ + separator_ + std::to_string(id) + std::string(kTextSuffix);
}

std::vector<HistoryEntry> History::entries() const {
  const auto bytes = files_.readAll(journal_);
  std::vector<HistoryEntry> out;
  if (!bytes) return out;
  auto reading = readJournal(*bytes);
  out.reserve(reading.entries.size());
  for (auto& [id, entry] : reading.entries) out.push_back(std::move(entry));
  return out;
}

std::optional<HistoryEntry> History::entry(EntryId id) const {
  const auto bytes = files_.readAll(journal_);
  if (!bytes) return std::nullopt;
  auto reading = readJournal(*bytes);
  const auto it = reading.entries.find(id);
  if (it == reading.entries.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> History::readableText(EntryId id) const {
  const auto listed = entry(id);
  if (!listed) return std::nullopt;
  return readableText(*listed);
}

std::optional<std::string> History::readableText(const HistoryEntry& listed) const {
  return files_.readAll(textPath(listed.id));
}

// The live entries as a new journal moved over the old one; texts nobody lists (left by
// a crash between a text and its record, or between a drop and the text's removal) go.
bool History::compact(const std::map<EntryId, HistoryEntry>& entries) {
  if (!files_.writeAll(journal_, compactJournal(entries))) return false;
  for (const auto& name : files_.filesIn(folder_)) {
    if (!name.ends_with(kTextSuffix)) continue;
    const auto id = entryIdFrom(std::string_view(name).substr(0, name.size() - kTextSuffix.size()));
    if (id && !entries.contains(*id)) files_.remove(folder_ + separator_ + name);
  }
  return true;
}

std::optional<EntryId> History::record(HistoryEntry entry, std::string_view readableText) {
  std::vector<NewEntry> one;
  one.push_back({std::move(entry), std::string(readableText)});
  const auto ids = record(std::move(one));
  if (ids.empty()) return std::nullopt;
  return ids.front();
}

std::vector<EntryId> History::record(std::vector<NewEntry> batch) {
  if (batch.empty() || !files_.makeFolder(folder_)) return {};
  const auto held = locker_.lock(journal_);
  if (!held) return {};
  auto reading = readJournal(files_.readAll(journal_).value_or(std::string()));
  // Appending after a cut record would hide everything appended later.
  if (reading.cut && !compact(reading.entries)) return {};

  // Every text first, then their records in one flushed append.
  std::vector<EntryId> written;
  std::string added;
  auto nextId = reading.lastId + 1;
  for (auto& [entry, text] : batch) {
    entry.id = nextId;
    entry.textBytes = text.size();
    // In place: nothing lists the text until its record is appended, and a text cut by a
    // crash before that is written over by the next entry to take its id.
    if (!files_.writeFlushed(textPath(entry.id), text)) {
      entry.id = 0;  // no entry: ids begin at 1
      continue;
    }
    added += encodeRecord(Added{entry});
    written.push_back(nextId++);
  }
  if (written.empty()) return {};
  if (!files_.appendFlushed(journal_, added)) {
    for (const auto id : written) files_.remove(textPath(id));
    return {};
  }
  for (auto& [entry, text] : batch) {
    if (entry.id == 0) continue;
    reading.entries[entry.id] = std::move(entry);
    ++reading.records;
  }

  // The oldest go while the bounds are passed; the newest entry always stays.
  std::uint64_t textBytes = 0;
  for (const auto& [id, kept] : reading.entries) textBytes += kept.textBytes;
  std::string drops;
  std::vector<EntryId> dropped;
  while (reading.entries.size() > 1 &&
         (reading.entries.size() > limits_.entries || textBytes > limits_.textBytes)) {
    const auto oldest = reading.entries.begin();
    textBytes -= oldest->second.textBytes;
    drops += encodeRecord(Dropped{oldest->first});
    dropped.push_back(oldest->first);
    reading.entries.erase(oldest);
    ++reading.records;
  }
  if (!drops.empty() && files_.appendFlushed(journal_, drops)) {
    for (const auto id : dropped) files_.remove(textPath(id));
  }
  if (reading.records > reading.entries.size() + limits_.spareRecords) compact(reading.entries);
  return written;
}

std::optional<std::vector<EntryId>> History::setLearned(const std::vector<EntryId>& ids, classifier::Kind kind) {
  const auto held = locker_.lock(journal_);
  if (!held) return std::nullopt;
  auto reading = readJournal(files_.readAll(journal_).value_or(std::string()));
  if (reading.cut && !compact(reading.entries)) return std::nullopt;
  std::vector<EntryId> marked;
  std::string records;
  for (const auto id : ids) {
    const auto it = reading.entries.find(id);
    if (it == reading.entries.end()) continue;
    marked.push_back(id);
    if (it->second.learned == kind) continue;
    it->second.learned = kind;
    records += encodeRecord(Learned{id, kind});
  }
  if (!records.empty() && !files_.appendFlushed(journal_, records)) return std::nullopt;
  return marked;
}

}  // namespace vorna::history
