#include "proxy/held_reply.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "analysis/verdict.h"
#include "proxy/spam_rewrite.h"

namespace vorna::proxy {
namespace {

// What a held message starts with; it grows by doubling towards the announced size.
constexpr std::size_t kFirstRoom = 256 * 1024;
constexpr std::size_t kSmallestGrowth = 64 * 1024;
constexpr std::size_t kBelievedPart = 8;  // of an announced size, before it is believed

void appendMoving(std::string& to, std::string&& bytes) {
  if (to.empty()) {
    to = std::move(bytes);
  } else {
    to += bytes;
  }
}

void readBack(fs::TemporaryFile& file, std::size_t from, std::span<char> into) {
  if (file.read(from, into) != into.size()) throw std::runtime_error("A held message could not be read back");
}

}  // namespace

void HeldReply::start(std::string_view status, bool message, std::size_t announced) {
  reset();
  message_ = message;
  announced_ = announced;
  head_->reserve(std::min(std::max(announced_, status.size()), kFirstRoom));
  head_->append(status);
  if (message_) scanArrived(status, 0);
}

void HeldReply::reset() {
  head_ = std::make_shared<std::string>();
  file_.reset();
  inFile_ = 0;
  tail_.clear();
  fileRefused_ = false;
  recent_.clear();
  content_ = {};
  markEnds_ = {};
}

void HeldReply::append(std::string_view bytes) {
  if (message_) scanArrived(bytes, size());
  if (!tail_.empty()) {
    tail_.append(bytes);
    return;
  }
  if (toFile(bytes)) return;
  makeRoomFor(bytes.size());
  head_->append(bytes);
}

// Once the part in memory is full, a message goes on in a file. When no file can be
// made or written, it stays in memory, as it would without files, while it is small
// enough to read back; a larger one keeps what the file holds, and the bytes that follow
// wait after it (the session then passes the reply on unjudged).
bool HeldReply::toFile(std::string_view bytes) {
  if (!file_) {
    if (!mayUseFile() || head_->size() + bytes.size() <= limits_.inMemory) return false;
    file_ = limits_.openFile();
    if (!file_) {
      fileRefused_ = true;
      return false;
    }
  }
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
  fileRefused_ = true;
  const auto inMemory = head_->size();
  makeRoomFor(inFile_);
  head_->resize(inMemory + inFile_);
  readBack(*file_, 0, std::span(head_->data() + inMemory, inFile_));
  file_.reset();
  inFile_ = 0;
}

// Grows by doubling, but never past the announced size while the message fits in it:
// an honest size costs no more room than the message. The first growth after an eighth
// of the announced size has arrived goes straight to it, so the copy a growth makes (the
// old room and the new one both held for a moment) is of a quarter of the message at
// most, never of most of it; a false size costs at most eight times what has arrived.
// While a file may take the rest, memory grows only to the part kept in memory.
void HeldReply::makeRoomFor(std::size_t extra) {
  const auto needed = head_->size() + extra;
  if (needed <= head_->capacity()) return;
  const auto announced = mayUseFile() ? std::min(announced_, limits_.inMemory) : announced_;
  auto room = std::max({needed, head_->capacity() * 2, kSmallestGrowth});
  if (announced >= needed) room = needed >= announced / kBelievedPart ? announced : std::min(room, announced);
  // std::string::reserve may round up to twice the old room; a fresh string takes
  // exactly what it is given.
  std::string larger;
  larger.reserve(room);
  larger.append(*head_);
  head_->swap(larger);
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

std::shared_ptr<const std::string> HeldReply::analysisText() const {
  const auto mark = subjectMarkEnd();
  if (!file_ || !mark || *mark <= head_->size()) return head_;
  // The subject marker came after the part in memory: the analysis reads the header part
  // before it, as much of it as it reads at most, and the marker.
  const auto marker = subjectMarker();
  const auto headerEnd = std::min(*mark - marker.size(), std::max(head_->size(), limits_.analysedHeader));
  auto text = std::make_shared<std::string>();
  text->reserve(headerEnd + marker.size());
  text->append(*head_, 0, std::min(head_->size(), headerEnd));
  if (headerEnd > head_->size()) {
    text->resize(headerEnd);
    readBack(*file_, 0, std::span(text->data() + head_->size(), headerEnd - head_->size()));
  }
  text->append(marker);
  return text;
}

void HeldReply::release(std::string& toClient, std::vector<FilePart>& files) {
  appendMoving(toClient, std::move(*head_));
  emitFile(0, inFile_, toClient, files);
  toClient += tail_;
  reset();
}

// The end line is cut (it may lie partly in memory, partly in the file), the tag goes in
// after the subject marker wherever that lies, and the ending follows.
void HeldReply::releaseSpam(std::string_view Motivo, std::string& toClient, std::vector<FilePart>& files) {
  const auto kept = size() - kEndLineSize;
  const auto inMemory = std::min(head_->size(), kept);
  const auto inFile = kept - inMemory;
  const auto mark = subjectMarkEnd();
  const bool markInMemory = mark && *mark <= inMemory;
  head_->resize(inMemory);
  if (markInMemory) head_->insert(*mark, kSpamTag);
  appendMoving(toClient, std::move(*head_));
  if (mark && !markInMemory) {
    emitFile(0, *mark - inMemory, toClient, files);
    toClient += kSpamTag;
    emitFile(*mark - inMemory, inFile, toClient, files);
  } else {
    emitFile(0, inFile, toClient, files);
  }
  toClient += spamEnding(Motivo, mark.has_value());
  reset();
}

void HeldReply::emitFile(std::size_t from, std::size_t to, std::string& toClient, std::vector<FilePart>& files) const {
  if (to > from) files.push_back({toClient.size(), file_, from, to});
}

std::string HeldReply::take() {
  auto text = std::move(*head_);
  reset();
  return text;
}

}  // namespace vorna::proxy
