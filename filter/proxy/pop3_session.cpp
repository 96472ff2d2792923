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

Pop3Session::LineRoute Pop3Session::routeOf(std::string_view lineStart) const {
  if (authExchange_) return {true, false, {}};
  const auto command = classifyCommand(lineStart);
  return {command.kind != CommandKind::Stls, true, command};
}

void Pop3Session::endClientLine(const LineRoute& route, std::string_view bytes, SessionOutput& out) {
  if (route.forward) out.toServer += bytes;
  if (!route.queue) return;
  pending_.push_back(route.command);
  if (route.command.kind == CommandKind::AuthExchange) authExchange_ = true;
}

void Pop3Session::clientPartial(std::string_view bytes, SessionOutput& out) {
  if (clientLineLong_) {
    if (longRoute_.forward) out.toServer += bytes;
    return;
  }
  clientLine_ += bytes;
  if (clientLine_.size() <= kLongestClientLine) return;
  clientLineLong_ = true;
  longRoute_ = routeOf(clientLine_);
  if (longRoute_.forward) out.toServer += clientLine_;
  clientLine_ = {};
}

// STLS is answered when its turn comes, so its reply keeps its place among the others.
void Pop3Session::answerLocalCommands(SessionOutput& out) {
  while (!analysing_ && phase_ == Phase::Status && statusLine_.empty() && !pending_.empty() &&
         pending_.front().kind == CommandKind::Stls) {
    out.toClient += kStlsRefused;
    pending_.pop_front();
  }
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
  if (kind == CommandKind::AuthExchange) authExchange_ = false;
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

void Pop3Session::hold(std::string_view bytes, SessionOutput& out) {
  if (held_.size() + bytes.size() > limits_.maxHeldBytes) {
    // Too large to hold: what came so far and the rest of it pass through unjudged.
    out.passedUnjudged = out.passedUnjudged || body_ == Body::HoldMessage;
    held_.release(out.toClient, out.toClientFiles);
    out.toClient += bytes;
    body_ = Body::Pass;
    return;
  }
  held_.append(bytes);
}

SessionOutput Pop3Session::verdict(const analysis::Verdict& verdict) {
  SessionOutput out;
  if (!analysing_) return out;
  analysing_ = false;
  // The analysis has given its verdict and no longer reads the text, so it is rewritten
  // and handed on in place: a large message is never copied.
  if (verdict.spam) {
    held_.releaseSpam(verdict.Motivo, out.toClient, out.toClientFiles);
  } else {
    held_.release(out.toClient, out.toClientFiles);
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
