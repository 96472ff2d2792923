/*
 * Turns a Knowledge into the bytes of the store file and back, and reads and writes that file
 * through fs::FileSystem. encodeStore writes the header, the tokens sorted by id, the learned
 * messages sorted by digest and a checksum of all of it. decodeStore checks the magic, checksum,
 * format and that the counts fill the body exactly before it builds anything, refusing the whole
 * file on any mismatch. loadStore maps each outcome to a StoreState; saveStore encodes once and
 * retries the write.
 */
#include "classifier/store_file.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>
#include <vector>

namespace vorna::classifier {
namespace {

constexpr std::string_view kMagic = "VORNALRN";
constexpr int kWriteAttempts = 20;
constexpr auto kWriteRetryPause = std::chrono::milliseconds(100);
// Sizes in bytes of one token record (18), one learned-message record (17) and the header (40);
// the smallest valid file is 40 + 8 = 48 bytes, with no records.
constexpr std::size_t kTokenBytes = 8 + 4 + 4 + 2;
constexpr std::size_t kLearnedBytes = 16 + 1;
constexpr std::size_t kHeadBytes = 8 + 4 + 4 + 4 + 4 + 8 + 8;

// FNV-1a 64 over every byte, with its standard offset basis and prime, as the tokenizer hashes its
// ids.
std::uint64_t checksumOf(std::string_view bytes) {
  std::uint64_t hash = 14695981039346656037ull;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

template <typename T>
void put(std::string& out, T value) {
  // Least significant byte first: a u32 of 0x01020304 is written as 04 03 02 01.
  for (std::size_t i = 0; i < sizeof(T); ++i) out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

// Reads little-endian numbers within the bytes; reading past them fails for good.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  template <typename T>
  T get() {
    // Once a read runs past the end, this and every later read returns zero or empty and moves
    // nothing.
    if (!has(sizeof(T))) return T{};
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) value |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + i])} << (8 * i);
    at_ += sizeof(T);
    return static_cast<T>(value);
  }
  std::string_view take(std::size_t size) {
    if (!has(size)) return {};
    const auto taken = bytes_.substr(at_, size);
    at_ += size;
    return taken;
  }
  bool has(std::size_t size) {
    // at_ never passes the size, since it only advances after has() said yes, so the subtraction
    // cannot wrap.
    if (bytes_.size() - at_ < size) failed_ = true;
    return !failed_;
  }
  bool failed() const { return failed_; }
  std::size_t left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

std::string encodeStore(const Knowledge& knowledge) {
  std::string out;
  out.reserve(kHeadBytes + knowledge.tokens().size() * kTokenBytes + knowledge.learned().size() * kLearnedBytes + 8);
  out += kMagic;
  put<std::uint32_t>(out, kStoreFormat);
  put<std::uint32_t>(out, kTokenizerVersion);
  put<std::uint32_t>(out, knowledge.messages().spam);
  put<std::uint32_t>(out, knowledge.messages().good);
  put<std::uint64_t>(out, knowledge.tokens().size());
  put<std::uint64_t>(out, knowledge.learned().size());
  // In order of id and digest: the same knowledge always gives the same file.
  std::vector<TokenTable::Entry> entries;
  entries.reserve(knowledge.tokens().size());
  knowledge.tokens().forEach([&](const TokenTable::Entry& entry) { entries.push_back(entry); });
  // Ids in the table are unique, so sorting by id alone gives one order.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  for (const auto& entry : entries) {
    put<std::uint64_t>(out, entry.id);
    put<std::uint32_t>(out, entry.counts.spam);
    put<std::uint32_t>(out, entry.counts.good);
    put<std::uint16_t>(out, entry.day);
  }
  std::vector<std::pair<MessageDigest, Kind>> learned(knowledge.learned().begin(), knowledge.learned().end());
  // Pairs sort by digest first; digests are map keys and so unique.
  std::sort(learned.begin(), learned.end());
  for (const auto& [digest, kind] : learned) {
    out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    put<std::uint8_t>(out, static_cast<std::uint8_t>(kind));
  }
  // The checksum covers the magic and header too, and takes the last 8 bytes.
  put<std::uint64_t>(out, checksumOf(out));
  return out;
}

std::optional<Knowledge> decodeStore(std::string_view bytes) {
  // Anything shorter than a header and a checksum is no store; checking the size first keeps the
  // substr calls below in range.
  if (bytes.size() < kHeadBytes + 8 || !bytes.starts_with(kMagic)) return std::nullopt;
  const auto body = bytes.substr(0, bytes.size() - 8);
  Reader tail(bytes.substr(bytes.size() - 8));
  if (tail.get<std::uint64_t>() != checksumOf(body)) return std::nullopt;
  Reader in(body);
  in.take(kMagic.size());
  if (in.get<std::uint32_t>() != kStoreFormat) return std::nullopt;
  in.get<std::uint32_t>();  // the tokenizer's version: any (kTokenizerVersion)
  MessageCounts messages;
  messages.spam = in.get<std::uint32_t>();
  messages.good = in.get<std::uint32_t>();
  const auto tokenCount = in.get<std::uint64_t>();
  const auto learnedCount = in.get<std::uint64_t>();
  // The counts must fill the file exactly: nothing is allocated for what is not there.
  if (tokenCount > in.left() / kTokenBytes || learnedCount > in.left() / kLearnedBytes ||
      tokenCount * kTokenBytes + learnedCount * kLearnedBytes != in.left()) {
    return std::nullopt;
  }
  // The check above divides before it multiplies, so a huge count cannot wrap the product; 53
  // bytes left pass only as 2 tokens and 1 learned message (2 × 18 + 17).
  TokenTable tokens;
  tokens.reserve(static_cast<std::size_t>(tokenCount));  // bounded by the file's size above
  for (std::uint64_t i = 0; i < tokenCount; ++i) {
    const auto id = in.get<std::uint64_t>();
    TokenCounts counts;
    counts.spam = in.get<std::uint32_t>();
    counts.good = in.get<std::uint32_t>();
    const auto day = in.get<std::uint16_t>();
    // Id 0 marks an empty slot in the table, and a token whose counts are both zero is erased by
    // add, so either one refuses the file.
    if (id == 0 || (counts.spam == 0 && counts.good == 0)) return std::nullopt;
    tokens.put(id, counts, day);
  }
  std::unordered_map<MessageDigest, Kind, DigestHash> learned;
  learned.reserve(learnedCount);
  for (std::uint64_t i = 0; i < learnedCount; ++i) {
    MessageDigest digest{};
    const auto raw = in.take(digest.size());
    std::memcpy(digest.data(), raw.data(), digest.size());
    const auto kind = in.get<std::uint8_t>();
    if (kind != static_cast<std::uint8_t>(Kind::Spam) && kind != static_cast<std::uint8_t>(Kind::Good)) return std::nullopt;
    learned.emplace(digest, static_cast<Kind>(kind));
  }
  // put overwrites a repeated id, so a table smaller than the count means the file repeated a
  // token.
  if (in.failed() || tokens.size() != tokenCount) return std::nullopt;
  Knowledge knowledge;
  knowledge.restore(messages, std::move(tokens), std::move(learned));
  return knowledge;
}

LoadedStore loadStore(const fs::FileSystem& files, const std::string& path) {
  // No file: Fresh, with the empty knowledge of LoadedStore's defaults.
  if (!files.exists(path)) return {};
  const auto bytes = files.readAll(path);
  if (!bytes) return {StoreState::Unreadable, {}};
  auto knowledge = decodeStore(*bytes);
  if (!knowledge) return {StoreState::Damaged, {}};
  return {StoreState::Loaded, std::move(*knowledge)};
}

bool saveStore(fs::FileSystem& files, const std::string& path, const Knowledge& knowledge) {
  const auto bytes = encodeStore(knowledge);
  // A running filter reads the store the moment it changes; on Windows a file open
  // elsewhere cannot be replaced, so a write that meets that moment is tried again.
  for (int attempt = 1;; ++attempt) {
    if (files.writeAll(path, bytes)) return true;
    if (attempt == kWriteAttempts) return false;
    std::this_thread::sleep_for(kWriteRetryPause);
  }
}

}  // namespace vorna::classifier
