#include "proxy/pop3_session.h"

#include <algorithm>
#include <utility>

#include "proxy/capability_reply.h"

namespace vorna::proxy {
namespace {

// RFC 2449 4 bounds command lines at 255 octets and status lines at 512; SASL responses
// may be longer. Past these a line is routed by its start and its bytes go on at once.
constexpr std::size_t kLongestClientLine = 64 * 1024;
constexpr std::size_t kLongestStatusLine = 64 * 1024;
// A capability list is a few lines; one longer than this is not held.
constexpr std::size_t kLongestCapaReply = 64 * 1024;

bool isChallenge(std::string_view line) {  // RFC 5034 4: "+" SP base64, or "+" alone
  return line.starts_with("+ ") || line == "+\r\n" || line == "+\n";
}

// Room for a reply whose status line is "+OK <n> octets" (RFC 1939 does not require the
// size): the message, dot-stuffing and the status line. 0 when no size is announced.
std::size_t announcedRoom(std::string_view status, std::size_t largest) {
  if (!status.starts_with("+OK ")) return 0;
  std::size_t size = 0;
  for (std::size_t i = 4; i < status.size() && status[i] >= '0' && status[i] <= '9'; ++i) {
    size = size * 10 + static_cast<std::size_t>(status[i] - '0');
    if (size > largest) return largest;
  }
  return std::min(size + size / 16 + 4096, largest);
}

}  // namespace

// ---- client side ----

SessionOutput Pop3Session::clientData(std::string_view chunk) {
  SessionOutput out;
  while (!chunk.empty()) {
    const auto lf = chunk.find('\n');
    if (lf == std::string_view::npos) {
      clientPartial(chunk, out);
      break;
    }
    const auto piece = chunk.substr(0, lf + 1);
    chunk.remove_prefix(lf + 1);
    if (clientLineLong_) {
      clientLineLong_ = false;
      endClientLine(longRoute_, piece, out);
    } else if (clientLine_.empty()) {
      endClientLine(routeOf(piece), piece, out);
    } else {
      clientLine_ += piece;
      const auto line = std::exchange(clientLine_, {});
      endClientLine(routeOf(line), line, out);
    }
  }
  answerLocalCommands(out);
  return out;
}

// A line is the answer to a SASL challenge (RFC 5034 4) only while a "+ " challenge waits
// for one: a client that pipelines a command behind AUTH with an initial response, or
// behind the final reply, sends a command, and its reply is matched as one.
Pop3Session::LineRoute Pop3Session::routeOf(std::string_view lineStart) {
  if (std::exchange(challengeOutstanding_, false)) return {true, false, {}};
  const auto command = classifyCommand(lineStart);
  return {command.kind != CommandKind::Stls, true, command};
}

void Pop3Session::endClientLine(const LineRoute& route, std::string_view bytes, SessionOutput& out) {
  toServer(route, bytes, out);
  if (route.queue) pending_.push_back(route.command);
  if (route.command.kind == CommandKind::Quit) quitHeld_ = true;
}

void Pop3Session::clientPartial(std::string_view bytes, SessionOutput& out) {
  if (clientLineLong_) {
    toServer(longRoute_, bytes, out);
    return;
  }
  clientLine_ += bytes;
  if (clientLine_.size() <= kLongestClientLine) return;
  clientLineLong_ = true;
  longRoute_ = routeOf(clientLine_);
  toServer(longRoute_, clientLine_, out);
  clientLine_ = {};
}

// Client bytes go on to the server, unless QUIT waits for the replies before it: then
// they wait behind it, in order.
void Pop3Session::toServer(const LineRoute& route, std::string_view bytes, SessionOutput& out) {
  if (!route.forward) return;
  if (quitHeld_ || route.command.kind == CommandKind::Quit) {
    heldForServer_ += bytes;
  } else {
    out.toServer += bytes;
  }
}

// QUIT goes to the server once every earlier command has its whole reply: some servers
// drop the replies still queued when a pipelined QUIT arrives (seen over TLS).
void Pop3Session::releaseQuit(SessionOutput& out) {
  if (!quitHeld_ || pending_.empty() || pending_.front().kind != CommandKind::Quit) return;
  quitHeld_ = false;
  out.toServer += heldForServer_;
  heldForServer_ = {};
}

// STLS is answered when its turn comes, so its reply keeps its place among the others.
void Pop3Session::answerLocalCommands(SessionOutput& out) {
  while (!analysing_ && phase_ == Phase::Status && statusLine_.empty() && !pending_.empty() &&
         pending_.front().kind == CommandKind::Stls) {
    out.toClient += kStlsRefused;
    pending_.pop_front();
  }
  releaseQuit(out);
}

// ---- server side ----

SessionOutput Pop3Session::serverData(std::string_view chunk) {
  SessionOutput out;
  keepWaiting(chunk.substr(analysing_ ? 0 : serverBytes(chunk, out)));
  return out;
}

// Handles data until it ends or an analysis starts; returns how much was handled.
std::size_t Pop3Session::serverBytes(std::string_view data, SessionOutput& out) {
  const auto size = data.size();
  while (!data.empty() && !ended_ && !analysing_) {
    data = phase_ == Phase::Status ? statusBytes(data, out) : bodyBytes(data, out);
  }
  return ended_ ? size : size - data.size();
}

// What waits for an analysis is kept once: a verdict moves a read position through it
// instead of copying the rest again, so many pipelined messages cost linear time.
void Pop3Session::keepWaiting(std::string_view data) {
  if (data.empty()) return;
  if (waitingFrom_ > 0 && waitingFrom_ >= waiting_.size() / 2) {
    waiting_.erase(0, waitingFrom_);
    waitingFrom_ = 0;
  }
  waiting_.append(data);
}

std::string_view Pop3Session::statusBytes(std::string_view data, SessionOutput& out) {
  const auto lf = data.find('\n');
  if (lf == std::string_view::npos) {
    statusLine_.append(data);
    if (statusLine_.size() > kLongestStatusLine) {
      out.serverBroken = out.endSession = ended_ = true;
    }
    return {};
  }
  const auto rest = data.substr(lf + 1);
  if (statusLine_.empty()) {
    statusLine(data.substr(0, lf + 1), out);
  } else {
    statusLine_.append(data.substr(0, lf + 1));
    statusLine(std::exchange(statusLine_, {}), out);
  }
  return rest;
}

void Pop3Session::statusLine(std::string_view line, SessionOutput& out) {
  const auto command = pending_.empty() ? Pop3Command{} : pending_.front();
  if (command.kind == CommandKind::AuthExchange && isChallenge(line)) {
    out.toClient += line;
    challengeOutstanding_ = true;
    return;
  }
  if (!line.starts_with("+OK") || command.shape != ReplyShape::MultiLineOnOk) {
    out.toClient += line;
    return replyDone(out);
  }
  phase_ = Phase::Body;
  endLine_.reset();
  if (command.kind == CommandKind::Retr) return startHolding(line, Body::HoldMessage);
  if (command.kind == CommandKind::Capa) return startHolding(line, Body::HoldCapa);
  body_ = Body::Pass;
  out.toClient += line;
}

std::string_view Pop3Session::bodyBytes(std::string_view data, SessionOutput& out) {
  const auto end = endLine_.find(data);
  const auto part = data.substr(0, end == EndLineScanner::npos ? data.size() : end);
  if (body_ == Body::Pass) {
    out.toClient += part;
  } else {
    hold(part, out);
  }
  if (end == EndLineScanner::npos) return {};
  replyEnded(out);
  return data.substr(end);
}

void Pop3Session::replyEnded(SessionOutput& out) {
  phase_ = Phase::Status;
  switch (std::exchange(body_, Body::Pass)) {
    case Body::HoldMessage:
      analysing_ = true;
      out.analyse = true;
      break;
    case Body::HoldCapa:
      out.toClient += withoutStls(held_.take());
      break;
    case Body::Pass:
      break;
  }
  replyDone(out);
}

// The oldest command has its whole reply.
void Pop3Session::replyDone(SessionOutput& out) {
  if (pending_.empty()) return;  // a line the server sent unasked
  const auto kind = pending_.front().kind;
  pending_.pop_front();
  if (kind == CommandKind::AuthExchange) challengeOutstanding_ = false;
  if (kind == CommandKind::Quit) {
    out.endSession = ended_ = true;
    return;
  }
  answerLocalCommands(out);
}

// ---- the held reply ----

void Pop3Session::startHolding(std::string_view status, Body body) {
  body_ = body;
  held_.start(status, body == Body::HoldMessage, announcedRoom(status, limits_.maxHeldBytes));
}

// A message is held up to maxHeldBytes, or failedFileBytes once its temporary file has
// failed (so a full disk never brings a large message back into memory); CAPA's list up
// to kLongestCapaReply. Past its bound a reply passes through as it came (CAPA then keeps
// any STLS line: the client's STLS is answered here all the same).
void Pop3Session::hold(std::string_view bytes, SessionOutput& out) {
  const bool message = body_ == Body::HoldMessage;
  if (held_.size() + bytes.size() > holdingBound()) return passThrough(bytes, out);
  held_.append(bytes);
  if (message && held_.size() > holdingBound()) passThrough({}, out);
}

std::size_t Pop3Session::holdingBound() const {
  if (body_ == Body::HoldCapa) return kLongestCapaReply;
  return held_.fileFailed() ? std::min(limits_.maxHeldBytes, limits_.failedFileBytes) : limits_.maxHeldBytes;
}

void Pop3Session::passThrough(std::string_view bytes, SessionOutput& out) {
  out.passedUnjudged = out.passedUnjudged || body_ == Body::HoldMessage;
  held_.release(out.toClient, out.toClientParts);
  out.toClient += bytes;
  body_ = Body::Pass;
}

SessionOutput Pop3Session::verdict(const analysis::Verdict& verdict) {
  SessionOutput out;
  if (!analysing_) return out;
  analysing_ = false;
  // The analysis has given its verdict and no longer reads the text, so it is rewritten
  // and handed on in place: a large message is never copied.
  if (verdict.spam) {
    held_.releaseSpam(verdict.Motivo, out.toClient, out.toClientParts);
  } else {
    held_.release(out.toClient, out.toClientParts);
  }
  answerLocalCommands(out);
  waitingFrom_ += serverBytes(std::string_view(waiting_).substr(waitingFrom_), out);
  if (waitingFrom_ == waiting_.size()) {
    waiting_ = {};
    waitingFrom_ = 0;
  }
  return out;
}

}  // namespace vorna::proxy
