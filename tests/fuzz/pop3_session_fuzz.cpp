// Fuzz target for the POP3 session. The input chooses a pipelined dialogue (commands,
// message bodies, the server's replies), how both streams are cut, how client and server
// pieces interleave and when verdicts come. Every reply must reach the client in the
// order of the commands, each exactly as expected: a clean message byte for byte, a spam
// message tagged, CAPA without STLS, STLS refused; QUIT reaches the server last. Inputs
// whose first byte is odd are
// fed as raw streams instead and only must not crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "proxy/capability_reply.h"
#include "proxy/pop3_session.h"
#include "support/memory_file.h"

namespace {

using vorna::analysis::Verdict;
using vorna::proxy::MemoryBudget;
using vorna::proxy::Pop3Session;

class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t next() { return at_ < size_ ? data_[at_++] : 0; }
  bool empty() const { return at_ >= size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool isSpam(const std::string& message) { return message.find("xx") != std::string::npos; }
// The verdict on a retrieved message, known from the dialogue's script: with files the
// session keeps only the start of a message in memory.
Verdict judge(const std::string& reply) { return isSpam(reply) ? Verdict{true, "KeyWord   "} : Verdict{}; }

// What a spam reply must become: the tag after the first "Subject:" (else "SUBJECT:",
// else a tag line), and the reason before the end line.
std::string tagged(std::string reply) {
  reply.resize(reply.size() - 3);
  auto at = reply.find("Subject:");
  if (at == std::string::npos) at = reply.find("SUBJECT:");
  if (at == std::string::npos) {
    reply += "Subject: VORNA:\r\n";
  } else {
    reply.insert(at + 8, " VORNA:");
  }
  return reply + "Motivo Scarto: KeyWord   \r\n.\r\n";
}

// A dot-stuffed body of a few lines from a small alphabet that includes dots, headers and
// bare line feeds (a "." after one is text: only CR LF "." CR LF ends a reply).
std::string body(Bytes& in) {
  static const char* const kPieces[] = {"a", ".", "x", " ", "Subject: ", "SUBJECT:", "..", "+OK", "\r", "\n"};
  std::string text;
  const int lines = in.next() % 6;
  for (int l = 0; l < lines; ++l) {
    std::string line;
    const int parts = in.next() % 6;
    for (int p = 0; p < parts; ++p) line += kPieces[in.next() % 10];
    if (line.ends_with("\r")) line.pop_back();
    // Dot-stuffing (RFC 1939 3) at the start of the line and of every line that CR LF
    // within the pieces begins.
    if (line.starts_with(".")) line.insert(0, ".");
    for (auto at = line.find("\r\n."); at != std::string::npos; at = line.find("\r\n.", at + 4)) line.insert(at + 2, ".");
    text += line + "\r\n";
  }
  return text;
}

struct Exchange {
  std::string command;   // as the client writes it
  std::string reply;     // as the server answers it
  std::string expected;  // what the client must receive for it
  bool forwarded = true;
};

Exchange exchange(Bytes& in) {
  const bool lower = in.next() & 1;
  auto word = [lower](std::string w) {
    if (lower) for (auto& c : w) c = static_cast<char>(c - 'A' + 'a');
    return w;
  };
  switch (in.next() % 10) {
    case 0: {
      const auto reply = "+OK\r\n" + body(in) + ".\r\n";
      return {word("RETR") + " 1\r\n", reply, isSpam(reply) ? tagged(reply) : reply};
    }
    case 1: return {word("RETR") + " 9\r\n", "-ERR no such message\r\n", "-ERR no such message\r\n"};
    case 2: {
      const auto reply = "+OK\r\n" + body(in) + ".\r\n";
      return {word("LIST") + "\r\n", reply, reply};
    }
    case 3: return {word("LIST") + " 1\r\n", "+OK 1 20\r\n", "+OK 1 20\r\n"};
    case 4: {
      const auto reply = "+OK\r\n" + body(in) + ".\r\n";
      return {word("TOP") + " 1 0\r\n", reply, reply};
    }
    case 5: return {word("UIDL") + " 1\r\n", "+OK 1 a\r\n", "+OK 1 a\r\n"};
    case 6: {
      const std::string reply = "+OK\r\nTOP\r\nSTLS\r\nUIDL\r\n.\r\n";
      return {word("CAPA") + "\r\n", reply, "+OK\r\nTOP\r\nUIDL\r\n.\r\n"};
    }
    case 7: return {word("STLS") + "\r\n", "", std::string(vorna::proxy::kStlsRefused), false};
    // With an initial response there is no challenge: the next line is a command again.
    case 8: return {word("AUTH") + " PLAIN AG1lAHB3\r\n", "+OK logged in\r\n", "+OK logged in\r\n"};
    default: return {word("NOOP") + " RETR QUIT\r\n", "+OK\r\n", "+OK\r\n"};
  }
}

struct Dialogue {
  std::string client, server, expectedClient, expectedServer;
  std::vector<std::size_t> replyEnds;  // server bytes that may go once the client wrote command i
  std::vector<std::size_t> commandEnds;
  std::vector<std::string> retrieved;  // the messages to be judged, in order
};

Dialogue script(Bytes& in) {
  std::vector<Exchange> exchanges;
  const int count = 1 + in.next() % 10;
  for (int i = 0; i < count; ++i) exchanges.push_back(exchange(in));
  exchanges.push_back({"QUIT\r\n", "+OK bye\r\n", "+OK bye\r\n"});

  Dialogue d;
  d.server = d.expectedClient = "+OK ready\r\n";
  for (const auto& e : exchanges) {
    d.client += e.command;
    d.server += e.reply;
    d.expectedClient += e.expected;
    if (e.forwarded) d.expectedServer += e.command;
    d.commandEnds.push_back(d.client.size());
    d.replyEnds.push_back(d.server.size());
    if ((e.command.starts_with("RETR") || e.command.starts_with("retr")) && e.reply.starts_with("+OK")) {
      d.retrieved.push_back(e.reply);
    }
  }
  return d;
}

// Plays the dialogue through a session; the input decides the cuts and when verdicts come.
void play(const Dialogue& d, Bytes in, Pop3Session session) {
  std::string toClient, toServer;
  bool ended = false, waitingVerdict = false;
  std::size_t judged = 0;
  const bool lateVerdicts = in.next() & 1;
  auto take = [&](const vorna::proxy::SessionOutput& out) {
    std::size_t done = 0;
    for (const auto& part : out.toClientParts) {  // held bytes go in their places
      toClient.append(out.toClient, done, part.at - done);
      std::string held(part.size(), '\0');
      if (part.read(0, held) != held.size()) __builtin_trap();
      toClient += held;
      done = part.at;
    }
    toClient.append(out.toClient, done);
    toServer += out.toServer;
    ended = ended || out.endSession;
    if (out.analyse) waitingVerdict = true;
  };
  auto verdict = [&] {
    waitingVerdict = false;
    if (judged >= d.retrieved.size()) __builtin_trap();
    take(session.verdict(judge(d.retrieved[judged++])));
  };
  std::size_t sentClient = 0, sentServer = 0;
  while (sentClient < d.client.size() || sentServer < d.server.size()) {
    if (waitingVerdict && (!lateVerdicts || (in.next() & 3) == 0)) {
      verdict();
      continue;
    }
    // The server answers only what the client has already asked.
    std::size_t serverMay = 11;  // the greeting
    for (std::size_t i = 0; i < d.commandEnds.size() && d.commandEnds[i] <= sentClient; ++i) serverMay = d.replyEnds[i];
    const bool clientTurn = sentServer >= serverMay || ((in.next() & 1) && sentClient < d.client.size());
    const std::size_t piece = 1 + in.next() % 64;
    if (clientTurn) {
      const auto n = std::min(piece, d.client.size() - sentClient);
      take(session.clientData(std::string_view(d.client).substr(sentClient, n)));
      sentClient += n;
    } else {
      const auto n = std::min(piece, serverMay - sentServer);
      take(session.serverData(std::string_view(d.server).substr(sentServer, n)));
      sentServer += n;
    }
  }
  while (waitingVerdict) verdict();
  if (toClient != d.expectedClient || toServer != d.expectedServer || !ended || judged != d.retrieved.size()) {
    __builtin_trap();
  }
}

// The same dialogue, cut the same way, with messages held in memory and going on in
// files from their first bytes on (files that fill up included).
void dialogue(Bytes& in) {
  using vorna::testing::Files;
  using vorna::testing::openerFor;
  const auto d = script(in);
  play(d, in, Pop3Session());
  play(d, in, Pop3Session({}, openerFor(Files::Plenty), std::make_shared<MemoryBudget>(0)));
  play(d, in, Pop3Session({}, openerFor(Files::FillUp), std::make_shared<MemoryBudget>(8)));
}

void rawStreams(Bytes& in) {
  // Messages past a budget of 16 bytes go to files of every kind.
  Pop3Session session({64}, vorna::testing::openerFor(static_cast<vorna::testing::Files>(in.next() % 4)),
                      std::make_shared<MemoryBudget>(16));
  std::string chunk;
  while (!in.empty()) {
    const auto control = in.next();
    chunk.clear();
    for (int n = control >> 2; n > 0 && !in.empty(); --n) chunk += static_cast<char>(in.next());
    if (control & 1) {
      session.clientData(chunk);
    } else {
      const auto out = session.serverData(chunk);
      if (out.analyse || (control & 2)) session.verdict(Verdict{(control & 2) != 0, "x"});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  if (in.next() & 1) {
    rawStreams(in);
  } else {
    dialogue(in);
  }
  return 0;
}
