#pragma once
// One mail-client session of the POP3 proxy, over bytes (RFC 1939, RFC 2449 pipelining).
// No sockets here; the engine feeds chunks as they arrive, split anywhere.
//
// Client side: bytes are cut into lines (LF ends a line, CR LF as sent). Each command line
// goes to the server as it stands and its expected reply is queued in order; a line sent
// while a "+ " challenge of AUTH waits is its answer, passed without being a command.
// STLS is answered here. QUIT (and anything after it) waits until every earlier command
// has its whole reply.
//
// Server side: each reply is matched to the oldest queued command.
//
//   status ── "+OK" to RETR ──────────> holding ── end line ──> analysing ── verdict ─┐
//     │  ▲     (too large: the rest passes unjudged, byte for byte)   (later data waits)│
//     │  │                                                                              │
//     │  └──── released (clean: as received; spam: rewritten) <────────────────────────┘
//     ├── "+OK" to TOP, CAPA, LIST, UIDL, AUTH (no argument) ─> body passed (CAPA: held
//     │                                  and passed without STLS; past 64 KB passed as is)
//     └── one line (every "-ERR", every other reply) ─> passed; after QUIT's: session ends
//
// A multi-line body ends only at CR LF "." CR LF, as mail clients read it.
//
// Memory: a held message grows with what arrives (the size its status line announces
// guides the growth, never reserves beyond it) and is never held beyond maxHeldBytes. Its
// blocks of memory come from the budget all sessions share; past it, given a way to open
// temporary files, the message goes on in a file. What is released reaches the client as
// parts (SessionOutput::toClientParts), never copied. When the file fails, the message
// is held in memory only up to failedFileBytes; a larger one passes on unjudged.
#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/verdict.h"
#include "fs/temporary_file.h"
#include "proxy/end_line_scanner.h"
#include "proxy/held_reply.h"
#include "proxy/pop3_command.h"

namespace vorna::proxy {

inline constexpr std::size_t kDefaultMaxHeldBytes = std::size_t{256} << 20;
inline constexpr std::size_t kDefaultHeldMemoryBytes = std::size_t{64} << 20;
inline constexpr std::size_t kDefaultFailedFileBytes = std::size_t{32} << 20;
inline constexpr std::size_t kDefaultAnalysedBytes = std::size_t{1} << 20;

struct SessionLimits {
  std::size_t maxHeldBytes = kDefaultMaxHeldBytes;  // MaxMessageMB
  // The memory all sessions together hold messages in (HeldMemoryMB); the proxy makes
  // one budget of it for every session.
  std::size_t heldMemoryBytes = kDefaultHeldMemoryBytes;
  // A message whose temporary file failed is held in memory up to this size only.
  std::size_t failedFileBytes = kDefaultFailedFileBytes;
  // A longer message is analysed from its first bytes this long (and its subject
  // marker), wherever it is held: the rest is never read back from a file.
  std::size_t analysedBytes = kDefaultAnalysedBytes;
};

struct SessionOutput {
  std::string toServer;
  std::string toClient;
  std::vector<HeldPart> toClientParts;  // held bytes by reference, each before toClient[at]
  bool analyse = false;        // heldMessage() is complete: analyse it, then call verdict()
  bool endSession = false;     // close both connections once toClient is written
  bool passedUnjudged = false;  // a message larger than maxHeldBytes is passing through
  bool serverBroken = false;   // the server sent a status line no POP3 server sends
};

class Pop3Session {
 public:
  // Without a budget messages are held in memory only (and openFile is not used).
  explicit Pop3Session(SessionLimits limits = {}, fs::TemporaryFileOpener openFile = {},
                       std::shared_ptr<MemoryBudget> budget = {})
      : limits_(limits),
        held_({std::move(openFile), std::move(budget), limits.failedFileBytes, limits.analysedBytes}) {}

  SessionOutput clientData(std::string_view chunk);
  SessionOutput serverData(std::string_view chunk);
  // The verdict on the held message: releases it (rewritten when spam) and goes on with
  // any server data that waited.
  SessionOutput verdict(const analysis::Verdict& verdict);

  // The reply to RETR under analysis (status line, message, end line), or of a long one
  // its first analysedBytes (HeldReply::analysisText).
  std::shared_ptr<const std::string> heldMessage() const { return held_.analysisText(); }
  // The size of the reply to RETR held (status line, message, end line).
  std::size_t heldBytes() const { return held_.size(); }
  // What the content rules found in the held message, scanned while it arrived.
  analysis::ContentMatches contentMatches() const { return held_.contentMatches(); }
  bool analysing() const { return analysing_; }
  // Server bytes waiting for the end of an analysis (the engine stops reading past a bound).
  std::size_t waitingBytes() const { return waiting_.size() - waitingFrom_; }
  // Commands whose replies have not all come, and client bytes held behind a QUIT (the
  // engine stops reading the client past a bound).
  std::size_t queuedCommands() const { return pending_.size(); }
  std::size_t heldClientBytes() const { return heldForServer_.size(); }
  // QUIT has been answered (or the server broke the protocol): what the server does now
  // is no longer part of the dialogue.
  bool ended() const { return ended_; }
  // The session has ended: a reply still held goes, and its memory with it.
  void discardHeld() { held_.discard(); }

  bool RaccoltaInCorso() const { return phase_ == Phase::Body && body_ == Body::HoldMessage; }

 private:
  enum class Phase { Status, Body };
  enum class Body { Pass, HoldMessage, HoldCapa };

  // Where a client line goes: to the server, into the queue of expected replies, or both.
  struct LineRoute {
    bool forward = true;
    bool queue = true;
    Pop3Command command;
  };
  LineRoute routeOf(std::string_view lineStart);
  void endClientLine(const LineRoute& route, std::string_view bytes, SessionOutput& out);
  void clientPartial(std::string_view bytes, SessionOutput& out);
  void toServer(const LineRoute& route, std::string_view bytes, SessionOutput& out);
  void releaseQuit(SessionOutput& out);
  std::size_t serverBytes(std::string_view data, SessionOutput& out);
  void keepWaiting(std::string_view data);
  std::string_view statusBytes(std::string_view data, SessionOutput& out);
  std::string_view bodyBytes(std::string_view data, SessionOutput& out);
  void statusLine(std::string_view line, SessionOutput& out);
  void replyEnded(SessionOutput& out);
  void replyDone(SessionOutput& out);
  void hold(std::string_view bytes, SessionOutput& out);
  std::size_t holdingBound() const;
  void passThrough(std::string_view bytes, SessionOutput& out);
  void startHolding(std::string_view status, Body body);
  void answerLocalCommands(SessionOutput& out);

  SessionLimits limits_;
  // Replies still to come, oldest first; the greeting is the first.
  std::deque<Pop3Command> pending_{Pop3Command{}};
  bool challengeOutstanding_ = false;  // AUTH's "+ " challenge waits for the client's answer
  bool quitHeld_ = false;        // QUIT waits for the replies before it ...
  std::string heldForServer_;    // ... with it and whatever the client sent after it
  std::string clientLine_;       // a command line not yet ended
  bool clientLineLong_ = false;  // ... so long that its start has been routed already
  LineRoute longRoute_;
  bool ended_ = false;           // QUIT has been answered, or the server broke the protocol

  Phase phase_ = Phase::Status;
  Body body_ = Body::Pass;
  std::string statusLine_;       // a status line not yet ended
  EndLineScanner endLine_;
  bool analysing_ = false;
  HeldReply held_;
  std::string waiting_;          // server data that arrived during the analysis ...
  std::size_t waitingFrom_ = 0;  // ... from here on (the rest has been handled)
};

}  // namespace vorna::proxy
