#include "proxy/held_reply.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "analysis/verdict.h"
#include "proxy/spam_rewrite.h"

namespace vorna::proxy {
namespace {

// What a held reply starts with; its first block grows by doubling towards the
// announced size.
constexpr std::size_t kFirstRoom = 256 * 1024;
constexpr std::size_t kSmallestGrowth = 64 * 1024;
constexpr std::size_t kBelievedPart = 8;  // of an announced size, before it is believed

void readBack(fs::TemporaryFile& file, std::size_t from, std::span<char> into) {
  if (file.read(from, into) != into.size()) throw std::runtime_error("A held message could not be read back");
}

}  // namespace

std::size_t HeldPart::read(std::size_t offset, std::span<char> into) const {
  const auto n = std::min(into.size(), size() - std::min(size(), offset));
  if (!block) return file->read(from + offset, into.first(n));
  std::copy_n(block->bytes.data() + from + offset, n, into.data());
  return n;
}

void HeldReply::start(std::string_view status, bool message, std::size_t announced) {
  reset();
  message_ = message;
  announced_ = announced;
  append(status);
}

void HeldReply::reset() {
  blocks_.clear();
  inMemory_ = 0;
  file_.reset();
  inFile_ = 0;
  tail_.clear();
  fileRefused_ = false;
  recent_.clear();
  content_ = {};
  markEnds_ = {};
}

// Bytes fill the blocks in memory; when the budget has no room for another block, the
// message goes on in its file. Without a file (none may be used, or it failed) memory
// is taken whatever the budget says; the session bounds such a message.
void HeldReply::append(std::string_view bytes) {
  if (message_) scanArrived(bytes, size());
  if (!tail_.empty()) {
    tail_.append(bytes);
    return;
  }
  while (!bytes.empty()) {
    if (file_ && toFile(bytes)) return;
    if ((blocks_.empty() || blocks_.back()->free() == 0) && !makeRoom(bytes.size())) {
      file_ = limits_.openFile();
      if (!file_) fileRefused_ = true;
      continue;
    }
    auto& block = *blocks_.back();
    const auto n = std::min(bytes.size(), block.free());
    block.bytes.append(bytes.substr(0, n));
    inMemory_ += n;
    bytes.remove_prefix(n);
  }
}

// When no file can be made or written, the message stays in memory, as it would
// without files, while it is small enough to read back; a larger one keeps what the file
// holds, and the bytes that follow wait after it (the session then passes the reply on
// unjudged).
bool HeldReply::toFile(std::string_view bytes) {
  if (file_->append(bytes)) {
    inFile_ += bytes.size();
    return true;
  }
  fileRefused_ = true;
  if (size() + bytes.size() > limits_.readBack) {
    tail_.assign(bytes);
    return true;
  }
  backToMemory();
  return false;
}

void HeldReply::backToMemory() {
  const auto n = inFile_;
  if (n > 0) {
    blocks_.push_back(std::make_shared<HeldBlock>(counted() ? limits_.budget : nullptr, takeRoom(n)));
    auto& block = blocks_.back()->bytes;
    block.resize(n);
    readBack(*file_, 0, std::span(block.data(), n));
    inMemory_ += n;
  }
  file_.reset();
  inFile_ = 0;
}

// Room for at least one more byte in the last block: the first block grows (up to the
// part the analysis reads, so that part is one block), later ones are added. False when
// the budget has no room left and a file may take the rest.
bool HeldReply::makeRoom(std::size_t extra) {
  if (blocks_.size() == 1 && blocks_.front()->room() < limits_.analysed && growFirstBlock(inMemory_ + extra)) {
    return true;
  }
  const auto taken = takeRoom(blocks_.empty() ? firstBlockRoom(extra) : laterBlockRoom());
  if (taken == 0) return false;
  blocks_.push_back(std::make_shared<HeldBlock>(counted() ? limits_.budget : nullptr, taken));
  return true;
}

// Grows by doubling, but never past the announced size while the message fits in it:
// an honest size costs no more room than the message. The first growth after an eighth
// of the announced size has arrived goes straight to it, so the copy a growth makes (the
// old room and the new one both held for a moment) is of a quarter of that size at
// most; a false size costs at most eight times what has arrived. The first block never
// grows past the part the analysis reads: later bytes go to blocks of their own, so
// nothing past it is ever copied.
std::size_t HeldReply::firstBlockRoom(std::size_t needed) const {
  const auto limit = std::max<std::size_t>(limits_.analysed, 1);
  const auto announced = std::min(announced_, limit);
  auto room = blocks_.empty() ? std::min(std::max(announced_, needed), kFirstRoom)
                              : std::max({needed, blocks_.front()->room() * 2, kSmallestGrowth});
  if (announced >= needed) room = needed >= announced / kBelievedPart ? announced : std::min(room, announced);
  return std::min(room, limit);
}

// A later block doubles what is held, or once an eighth of the announced size has
// arrived takes the rest of it at once.
std::size_t HeldReply::laterBlockRoom() const {
  const auto held = size();
  if (announced_ > held && held >= announced_ / kBelievedPart) return announced_ - held;
  return std::max(held, kSmallestGrowth);
}

// The old block and the new one are both counted while the bytes move; the old one's
// share goes back when it is freed. False when the budget allows no growth.
bool HeldReply::growFirstBlock(std::size_t needed) {
  const auto& old = blocks_.front();
  const auto room = firstBlockRoom(needed);
  if (room <= old->room()) return false;
  const auto taken = takeRoom(room);
  if (taken <= old->bytes.size()) {
    if (counted()) limits_.budget->giveBack(taken);
    return false;
  }
  auto larger = std::make_shared<HeldBlock>(counted() ? limits_.budget : nullptr, taken);
  larger->bytes.append(old->bytes);
  blocks_.front() = std::move(larger);
  return true;
}

// Room from the budget, counted as the block's share: as much of `wanted` as the budget
// allows while a file may take the rest, else all of it.
std::size_t HeldReply::takeRoom(std::size_t wanted) {
  if (!counted()) return wanted;
  if (mayUseFile()) return limits_.budget->takeUpTo(wanted);
  limits_.budget->takeAnyway(wanted);
  return wanted;
}

// Bytes [from, to) of the reply, wherever they lie.
void HeldReply::copyOut(std::size_t from, std::size_t to, char* into) const {
  std::size_t at = 0;
  for (const auto& block : blocks_) {
    const auto end = at + block->bytes.size();
    if (from < end && to > at) {
      const auto lo = std::max(from, at), hi = std::min(to, end);
      into = std::copy_n(block->bytes.data() + (lo - at), hi - lo, into);
    }
    at = end;
  }
  if (file_ && from < at + inFile_ && to > at) {
    const auto lo = std::max(from, at), hi = std::min(to, at + inFile_);
    readBack(*file_, lo - at, std::span(into, hi - lo));
    into += hi - lo;
  }
  at += inFile_;
  if (to > at) std::copy(tail_.begin() + static_cast<std::ptrdiff_t>(std::max(from, at) - at),
                         tail_.begin() + static_cast<std::ptrdiff_t>(to - at), into);
}

// Entries that straddle the join with the previous bytes are found in a short text made
// of the join's two sides; the new bytes themselves are searched where they lie.
void HeldReply::scanArrived(std::string_view bytes, std::size_t at) {
  constexpr auto kKept = analysis::kContentLookBack - 1;
  if (!recent_.empty()) {
    const auto join = recent_ + std::string(bytes.substr(0, kKept));
    scanPiece(join, recent_.size(), at - recent_.size());
  }
  scanPiece(bytes, 0, at);
  if (bytes.size() >= kKept) {
    recent_.assign(bytes.substr(bytes.size() - kKept));
  } else {
    recent_ += bytes;
    if (recent_.size() > kKept) recent_.erase(0, recent_.size() - kKept);
  }
}

// Looks at the text from `from` on; textAt is where the text lies in the reply.
void HeldReply::scanPiece(std::string_view text, std::size_t from, std::size_t textAt) {
  content_ = analysis::scanContent(text, from, content_);
  for (std::size_t kind = 0; kind < markEnds_.size(); ++kind) {
    if (markEnds_[0]) break;  // the first kind found: the others no longer count
    if (markEnds_[kind]) continue;
    const auto marker = analysis::kSubjectMarkers[kind];
    const auto at = text.find(marker, from < marker.size() ? 0 : from - (marker.size() - 1));
    if (at != std::string_view::npos) markEnds_[kind] = textAt + at + marker.size();
  }
}

std::optional<std::size_t> HeldReply::subjectMarkEnd() const { return markEnds_[0] ? markEnds_[0] : markEnds_[1]; }

std::string_view HeldReply::subjectMarker() const {
  return analysis::kSubjectMarkers[markEnds_[0] ? 0 : 1];
}

// The first block is the part the analysis reads whenever the budget let it grow so far:
// then it is shared, not copied.
std::shared_ptr<const std::string> HeldReply::analysisText() const {
  const auto mark = subjectMarkEnd();
  const auto textEnd = std::min(size(), limits_.analysed);
  const bool markerPast = mark && *mark > textEnd;
  if (!markerPast && !blocks_.empty() && blocks_.front()->bytes.size() == textEnd) {
    return std::shared_ptr<const std::string>(blocks_.front(), &blocks_.front()->bytes);
  }
  const auto marker = markerPast ? subjectMarker() : std::string_view();
  const auto headerEnd = markerPast ? std::min(*mark - marker.size(), textEnd) : textEnd;
  auto text = std::make_shared<std::string>(headerEnd, '\0');
  copyOut(0, headerEnd, text->data());
  text->append(marker);
  return text;
}

// Parts of [from, to) of the reply: blocks and the file by reference, the tail copied.
void HeldReply::emit(std::size_t from, std::size_t to, std::string& toClient, std::vector<HeldPart>& parts) const {
  std::size_t at = 0;
  for (const auto& block : blocks_) {
    const auto end = at + block->bytes.size();
    if (from < end && to > at) parts.push_back({toClient.size(), block, nullptr, std::max(from, at) - at, std::min(to, end) - at});
    at = end;
  }
  if (file_ && from < at + inFile_ && to > at) {
    parts.push_back({toClient.size(), nullptr, file_, std::max(from, at) - at, std::min(to, at + inFile_) - at});
  }
  at += inFile_;
  if (to > at) toClient.append(tail_, std::max(from, at) - at, to - std::max(from, at));
}

void HeldReply::release(std::string& toClient, std::vector<HeldPart>& parts) {
  emit(0, size(), toClient, parts);
  reset();
}

// The end line is cut, the tag goes in after the subject marker wherever that lies, and
// the ending follows; the held bytes themselves are not moved.
void HeldReply::releaseSpam(std::string_view Motivo, std::string& toClient, std::vector<HeldPart>& parts) {
  const auto kept = size() - kEndLineSize;
  const auto mark = subjectMarkEnd();
  if (mark) {
    emit(0, *mark, toClient, parts);
    toClient += kSpamTag;
    emit(*mark, kept, toClient, parts);
  } else {
    emit(0, kept, toClient, parts);
  }
  toClient += spamEnding(Motivo, mark.has_value());
  reset();
}

std::string HeldReply::take() {
  std::string text;
  if (blocks_.size() == 1 && !file_ && tail_.empty()) {
    text = std::move(blocks_.front()->bytes);
  } else {
    text.resize(size());
    copyOut(0, size(), text.data());
  }
  reset();
  return text;
}

}  // namespace vorna::proxy
