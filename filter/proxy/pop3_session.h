#pragma once
// One mail-client session of the POP3 proxy, over bytes (RFC 1939): what to pass to the
// server, what to pass to the client, when to hold a retrieved message for analysis and
// when the session ends. No sockets here; the engine feeds chunks as they arrive.
//
//   relaying ──client chunk with "RETR"──> retrieve requested
//      ▲                                        │ next server chunk
//      │                                        ▼
//      ├──── released (clean: as received; ◄── collecting ── "-ERR" status line:
//      │      spam: rewritten) ◄── analysing ◄─┘ end line    passed on at once
//      │
//   client chunk with "QUIT" ─> quitting ─> server chunk, "+OK" seen since the last
//                                            capture ─> session ends
//
// Commands are seen as case-sensitive substrings of each client chunk, as sent. Server
// data that arrives while a message is being analysed waits, in order, for its release.
#include <memory>
#include <string>
#include <string_view>

#include "analysis/verdict.h"

namespace vorna::proxy {

struct SessionOutput {
  std::string toServer;
  std::string toClient;
  bool analyse = false;     // heldMessage() is complete: analyse it, then call verdict()
  bool endSession = false;  // close both connections
};

class Pop3Session {
 public:
  SessionOutput clientData(std::string_view chunk);
  SessionOutput serverData(std::string_view chunk);
  // The verdict on the held message: releases it (rewritten when spam) and goes on with
  // any server data that waited.
  SessionOutput verdict(const analysis::Verdict& verdict);

  // The complete reply to RETR under analysis (status line, message, end line).
  std::shared_ptr<const std::string> heldMessage() const { return held_; }
  // What the content rules found in the held message, scanned while it arrived.
  analysis::ContentMatches contentMatches() const { return content_; }
  bool analysing() const { return analysing_; }

  bool RaccoltaInCorso() const { return collecting_; }

 private:
  void serverChunk(std::string_view chunk, SessionOutput& out);
  void collect(std::string_view chunk, SessionOutput& out);
  void reserveAnnounced(std::string_view firstChunk);
  void noteReplyText(std::string_view chunk);
  void clearReplyText();

  bool quitSent_ = false;
  bool retrSent_ = false;
  bool collecting_ = false;
  bool analysing_ = false;
  std::shared_ptr<std::string> held_ = std::make_shared<std::string>();
  analysis::ContentMatches content_;
  std::string afterMessage_;  // server data that came after the held message's end line
  std::string waiting_;       // server data that arrived during the analysis
  bool okSeen_ = false;       // "+OK" in the server text since the last capture
  std::string tail_;          // the last bytes of that text, for a "+OK" split over chunks
};

}  // namespace vorna::proxy
