/*
 * Serializes history records into length-framed, checksummed byte records and replays a journal
 * back into the live entries. encodeRecord frames a payload built by payloadOf or inline, and
 * readJournal walks frames, verifies each checksum, decodes it with Reader through recordFrom and
 * folds it into a JournalReading with apply. The Reader's sticky failure lets a decoder read every
 * field first and check once. Replay stops at the first frame that is short, oversized, mismatched
 * or undecodable. compactJournal re-encodes the live entries so that replaying them yields the
 * same map.
 */
#include "history/journal.h"

#include <bit>
#include <cstring>
#include <optional>

namespace vorna::history {
namespace {

// The type byte leads every payload; recordFrom rejects any other value.
enum class Type : std::uint8_t { Added = 1, Learned = 2, Dropped = 3 };
// A record larger than this is no record: every field is bounded far below it.
constexpr std::uint32_t kLargestPayload = 64 * 1024;

// The FNV-1a 64-bit offset basis and prime, applied to each byte in turn.
std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (const unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Little-endian, low byte first: put(out, 0x0102, 2) appends 0x02 then 0x01; higher bytes beyond
// the count are dropped.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A field cut to kMaxFieldBytes without splitting a UTF-8 character.
std::string_view bounded(std::string_view text) {
  // Only reached when the text is longer than the bound, so text[kMaxFieldBytes] exists; the loop
  // backs off over continuation bytes (10xxxxxx) so the cut falls before a character's lead byte.
  if (text.size() <= kMaxFieldBytes) return text;
  auto end = kMaxFieldBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xc0) == 0x80) --end;
  return text.substr(0, end);
}

// A 2-byte length then the bytes; bounded keeps the length far below 65536.
void putText(std::string& out, std::string_view text) {
  const auto field = bounded(text);
  put(out, field.size(), 2);
  out.append(field);
}

// Once any read runs short, failed_ stays set and every later read returns nothing, so callers may
// read all fields and test once.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::optional<std::uint64_t> number(int bytes) {
    if (failed_ || bytes_.size() < static_cast<std::size_t>(bytes)) {
      failed_ = true;
      return std::nullopt;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes_[i])} << (8 * i);
    bytes_.remove_prefix(static_cast<std::size_t>(bytes));
    return value;
  }
  std::optional<std::string> text() {
    const auto length = number(2);
    // A length larger than what remains fails the whole reader.
    if (!length || bytes_.size() < *length) {
      failed_ = true;
      return std::nullopt;
    }
    std::string value(bytes_.substr(0, *length));
    bytes_.remove_prefix(*length);
    return value;
  }
  bool done() const { return bytes_.empty(); }
  bool failed() const { return failed_; }

 private:
  std::string_view bytes_;
  bool failed_ = false;
};

// Zero (written for "not learned") and any unknown byte give nothing.
std::optional<classifier::Kind> kindOf(std::uint64_t value) {
  if (value == static_cast<std::uint8_t>(classifier::Kind::Spam)) return classifier::Kind::Spam;
  if (value == static_cast<std::uint8_t>(classifier::Kind::Good)) return classifier::Kind::Good;
  return std::nullopt;
}

std::string payloadOf(const Added& added) {
  const auto& e = added.entry;
  std::string out;
  put(out, static_cast<std::uint8_t>(Type::Added), 1);
  put(out, e.id, 8);
  // The year as two bytes, then month, day, hour, minute, second and weekday one byte each.
  put(out, static_cast<std::uint16_t>(e.when.year), 2);
  for (const int part : {e.when.month, e.when.day, e.when.hour, e.when.minute, e.when.second, e.when.weekday}) {
    put(out, static_cast<std::uint8_t>(part), 1);
  }
  put(out, static_cast<std::uint16_t>(e.account), 2);
  put(out, e.spam ? 1 : 0, 1);
  put(out, e.learned ? static_cast<std::uint8_t>(*e.learned) : 0, 1);
  // A presence flag, then eight bytes of the double's bits (zero bits when absent), so the payload
  // has a fixed layout up to the three texts.
  put(out, e.score ? 1 : 0, 1);
  put(out, std::bit_cast<std::uint64_t>(e.score.value_or(0.0)), 8);
  put(out, e.size, 8);
  put(out, e.textBytes, 8);
  putText(out, e.reason);
  putText(out, e.sender);
  putText(out, e.subject);
  return out;
}

std::optional<Record> addedFrom(Reader& in) {
  HistoryEntry e;
  // Every field is read, then all are checked: a read past the end fails and stays failed.
  const auto id = in.number(8), year = in.number(2), month = in.number(1), day = in.number(1),
             hour = in.number(1), minute = in.number(1), second = in.number(1), weekday = in.number(1),
             account = in.number(2), spam = in.number(1), learned = in.number(1), hasScore = in.number(1),
             score = in.number(8), size = in.number(8), textBytes = in.number(8);
  auto reason = in.text(), sender = in.text(), subject = in.text();
  // Trailing bytes after the subject also reject the record.
  if (in.failed() || !in.done()) return std::nullopt;
  e.id = *id;
  e.when = {static_cast<int>(*year),   static_cast<int>(*month),  static_cast<int>(*day),
            static_cast<int>(*hour),   static_cast<int>(*minute), static_cast<int>(*second),
            static_cast<int>(*weekday)};
  e.account = static_cast<int>(*account);
  e.spam = *spam != 0;
  e.learned = kindOf(*learned);
  // The score bits are only taken when the flag says one was written.
  if (*hasScore != 0) e.score = std::bit_cast<double>(*score);
  e.size = *size;
  e.textBytes = *textBytes;
  e.reason = std::move(*reason);
  e.sender = std::move(*sender);
  e.subject = std::move(*subject);
  return Added{std::move(e)};
}

std::optional<Record> recordFrom(std::string_view payload) {
  Reader in(payload);
  const auto type = in.number(1);
  if (!type) return std::nullopt;
  if (*type == static_cast<std::uint8_t>(Type::Added)) return addedFrom(in);
  const auto id = in.number(8);
  if (!id) return std::nullopt;
  // A Dropped with bytes after its id is no Dropped; it falls through and is rejected because its
  // type is not Learned.
  if (*type == static_cast<std::uint8_t>(Type::Dropped) && in.done()) return Dropped{*id};
  if (*type != static_cast<std::uint8_t>(Type::Learned)) return std::nullopt;
  const auto kind = in.number(1);
  // A kind byte of zero or an unknown value rejects a Learned record.
  if (!kind || !kindOf(*kind) || !in.done()) return std::nullopt;
  return Learned{*id, *kindOf(*kind)};
}

void apply(JournalReading& reading, const Record& record) {
  if (const auto* added = std::get_if<Added>(&record)) {
    // A later Added for an id already present replaces it whole.
    reading.entries[added->entry.id] = added->entry;
    // lastId keeps the highest id ever added, even after that entry is dropped.
    reading.lastId = std::max(reading.lastId, added->entry.id);
  } else if (const auto* learned = std::get_if<Learned>(&record)) {
    // A Learned for an id not (or no longer) present is ignored.
    if (const auto it = reading.entries.find(learned->id); it != reading.entries.end()) {
      it->second.learned = learned->kind;
    }
  } else {
    reading.entries.erase(std::get<Dropped>(record).id);
  }
}

}  // namespace

std::string encodeRecord(const Record& record) {
  std::string payload;
  if (const auto* added = std::get_if<Added>(&record)) {
    payload = payloadOf(*added);
  } else if (const auto* learned = std::get_if<Learned>(&record)) {
    put(payload, static_cast<std::uint8_t>(Type::Learned), 1);
    put(payload, learned->id, 8);
    put(payload, static_cast<std::uint8_t>(learned->kind), 1);
  } else {
    put(payload, static_cast<std::uint8_t>(Type::Dropped), 1);
    put(payload, std::get<Dropped>(record).id, 8);
  }
  std::string out;
  // Frame: 4-byte length, payload, 8-byte checksum of the payload; a Dropped payload is 9 bytes,
  // so its record is 21.
  put(out, payload.size(), 4);
  out += payload;
  put(out, fnv1a(payload), 8);
  return out;
}

JournalReading readJournal(std::string_view bytes) {
  JournalReading reading;
  std::size_t at = 0;
  while (at < bytes.size()) {
    Reader head(bytes.substr(at));
    const auto length = head.number(4);
    // Since at < size, the subtraction cannot wrap; the length bound keeps the sum from
    // overflowing and stops a damaged length from claiming most of the file.
    if (!length || *length > kLargestPayload || bytes.size() - at < 4 + *length + 8) break;
    const auto payload = bytes.substr(at + 4, *length);
    Reader tail(bytes.substr(at + 4 + *length, 8));
    // A checksum mismatch is treated like an undecodable payload: replay stops here.
    const auto record = tail.number(8) == fnv1a(payload) ? recordFrom(payload) : std::nullopt;
    if (!record) break;
    apply(reading, *record);
    ++reading.records;
    at += 4 + *length + 8;
  }
  // goodBytes ends at the last whole record; cut is set when anything, even a valid-looking tail
  // after a bad record, follows.
  reading.goodBytes = at;
  reading.cut = at < bytes.size();
  return reading;
}

std::string compactJournal(const std::map<EntryId, HistoryEntry>& entries) {
  std::string out;
  // The map iterates in id order, so entries come out oldest first with their learned kind already
  // folded in.
  for (const auto& [id, entry] : entries) out += encodeRecord(Added{entry});
  return out;
}

}  // namespace vorna::history
