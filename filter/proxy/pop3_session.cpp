#include "proxy/pop3_session.h"

#include "proxy/spam_rewrite.h"

namespace vorna::proxy {
namespace {

constexpr std::string_view kEndLine = "\r\n.\r\n";
constexpr std::size_t kLargestReserve = std::size_t{1} << 31;

}  // namespace

SessionOutput Pop3Session::clientData(std::string_view chunk) {
  if (chunk.find("QUIT") != std::string_view::npos) quitSent_ = true;
  if (chunk.find("RETR") != std::string_view::npos) retrSent_ = true;
  return {std::string(chunk), {}, false, false};
}

SessionOutput Pop3Session::serverData(std::string_view chunk) {
  SessionOutput out;
  if (analysing_) {
    waiting_ += chunk;
    return out;
  }
  serverChunk(chunk, out);
  return out;
}

void Pop3Session::serverChunk(std::string_view chunk, SessionOutput& out) {
  if (chunk.empty()) return;
  if (retrSent_) {
    retrSent_ = false;
    collecting_ = true;
    held_->clear();
    clearReplyText();
  }
  noteReplyText(chunk);
  if (collecting_) return collect(chunk, out);
  out.toClient += chunk;
  if (quitSent_ && okSeen_) {
    quitSent_ = false;
    out.endSession = true;
  }
}

// Holds the chunk; a complete multi-line reply goes to analysis, a single-line error
// reply (RFC 1939 3: "-ERR" has no end line) is passed on at once.
void Pop3Session::collect(std::string_view chunk, SessionOutput& out) {
  const auto searchFrom = held_->size() < kEndLine.size() - 1 ? 0 : held_->size() - (kEndLine.size() - 1);
  if (held_->empty()) {
    reserveAnnounced(chunk);
    content_ = {};
  }
  const auto scannedUpTo = held_->size();
  held_->append(chunk);
  const auto firstLineEnd = held_->find("\r\n");
  if (firstLineEnd != std::string::npos && held_->rfind("-ERR", 0) == 0) {
    collecting_ = false;
    out.toClient += *held_;
    held_->clear();
    return;
  }
  const auto end = held_->find(kEndLine, searchFrom);
  if (end == std::string::npos) {
    content_ = analysis::scanContent(*held_, scannedUpTo, content_);
    return;
  }
  afterMessage_ = held_->substr(end + kEndLine.size());
  held_->resize(end + kEndLine.size());
  content_ = analysis::scanContent(*held_, scannedUpTo, content_);
  analysing_ = true;
  out.analyse = true;
}

// A status line "+OK <n> octets" announces the size (RFC 1939 does not require it):
// room for it is made at once instead of growing the buffer chunk by chunk.
void Pop3Session::reserveAnnounced(std::string_view firstChunk) {
  if (firstChunk.rfind("+OK ", 0) != 0) return;
  std::size_t size = 0;
  for (std::size_t i = 4; i < firstChunk.size() && firstChunk[i] >= '0' && firstChunk[i] <= '9'; ++i) {
    size = size * 10 + static_cast<std::size_t>(firstChunk[i] - '0');
    if (size > kLargestReserve) return;
  }
  held_->reserve(size + size / 16 + 4096);  // room for dot-stuffing and the status line
}

SessionOutput Pop3Session::verdict(const analysis::Verdict& verdict) {
  SessionOutput out;
  if (!analysing_) return out;
  analysing_ = false;
  collecting_ = false;
  // The analysis has given its verdict and no longer reads the text, so it is rewritten
  // and handed on in place: a large message is never copied.
  if (verdict.spam) rewriteSpam(*held_, verdict.Motivo);
  out.toClient = std::move(*held_);
  held_ = std::make_shared<std::string>();
  clearReplyText();
  const auto rest = std::move(afterMessage_) + std::move(waiting_);
  afterMessage_.clear();
  waiting_.clear();
  serverChunk(rest, out);
  return out;
}

// Notes whether "+OK" has come since the last capture, without keeping the text: the
// last two bytes are enough to see one split over chunks.
void Pop3Session::noteReplyText(std::string_view chunk) {
  if (okSeen_) return;
  const auto joined = tail_ + std::string(chunk.substr(0, 2));
  if (joined.find("+OK") != std::string::npos || chunk.find("+OK") != std::string_view::npos) okSeen_ = true;
  const auto last = tail_ + std::string(chunk.substr(chunk.size() > 2 ? chunk.size() - 2 : 0));
  tail_ = last.substr(last.size() > 2 ? last.size() - 2 : 0);
}

void Pop3Session::clearReplyText() {
  okSeen_ = false;
  tail_.clear();
}

}  // namespace vorna::proxy
