// Fuzz target for the POP3 session. The input chooses a pipelined dialogue (commands,
// message bodies, the server's replies), how both streams are cut, how client and server
// pieces interleave and when verdicts come. Every reply must reach the client in the
// order of the commands, each exactly as expected: a clean message byte for byte, a spam
// message tagged, CAPA without STLS, STLS refused. Inputs whose first byte is odd are
// fed as raw streams instead and only must not crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "proxy/capability_reply.h"
#include "proxy/pop3_session.h"

namespace {

using vorna::analysis::Verdict;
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
Verdict judge(const std::string& message) { return isSpam(message) ? Verdict{true, "KeyWord   "} : Verdict{}; }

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

// A dot-stuffed body of a few lines from a small alphabet that includes dots and headers.
std::string body(Bytes& in) {
  static const char* const kPieces[] = {"a", ".", "x", " ", "Subject: ", "SUBJECT:", "..", "+OK", "\r"};
  std::string text;
  const int lines = in.next() % 6;
  for (int l = 0; l < lines; ++l) {
    std::string line;
    const int parts = in.next() % 6;
    for (int p = 0; p < parts; ++p) line += kPieces[in.next() % 9];
    if (line.starts_with(".")) line.insert(0, ".");
    if (line.ends_with("\r")) line.pop_back();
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
  switch (in.next() % 9) {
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
    default: return {word("NOOP") + " RETR QUIT\r\n", "+OK\r\n", "+OK\r\n"};
  }
}

void dialogue(Bytes& in) {
  std::vector<Exchange> exchanges;
  const int count = 1 + in.next() % 10;
  for (int i = 0; i < count; ++i) exchanges.push_back(exchange(in));
  exchanges.push_back({"QUIT\r\n", "+OK bye\r\n", "+OK bye\r\n"});

  std::string client, server = "+OK ready\r\n", expectedClient = server, expectedServer;
  std::vector<std::size_t> replyEnds;  // server bytes that may go once the client wrote command i
  std::vector<std::size_t> commandEnds;
  for (const auto& e : exchanges) {
    client += e.command;
    server += e.reply;
    expectedClient += e.expected;
    if (e.forwarded) expectedServer += e.command;
    commandEnds.push_back(client.size());
    replyEnds.push_back(server.size());
  }

  Pop3Session session;
  std::string toClient, toServer;
  bool ended = false, waitingVerdict = false;
  const bool lateVerdicts = in.next() & 1;
  auto take = [&](const vorna::proxy::SessionOutput& out) {
    toClient += out.toClient;
    toServer += out.toServer;
    ended = ended || out.endSession;
    if (out.analyse) waitingVerdict = true;
  };
  std::size_t sentClient = 0, sentServer = 0;
  while (sentClient < client.size() || sentServer < server.size()) {
    if (waitingVerdict && (!lateVerdicts || (in.next() & 3) == 0)) {
      waitingVerdict = false;
      take(session.verdict(judge(*session.heldMessage())));
      continue;
    }
    // The server answers only what the client has already asked.
    std::size_t serverMay = 11;  // the greeting
    for (std::size_t i = 0; i < commandEnds.size() && commandEnds[i] <= sentClient; ++i) serverMay = replyEnds[i];
    const bool clientTurn = sentServer >= serverMay || ((in.next() & 1) && sentClient < client.size());
    const std::size_t piece = 1 + in.next() % 64;
    if (clientTurn) {
      const auto n = std::min(piece, client.size() - sentClient);
      take(session.clientData(std::string_view(client).substr(sentClient, n)));
      sentClient += n;
    } else {
      const auto n = std::min(piece, serverMay - sentServer);
      take(session.serverData(std::string_view(server).substr(sentServer, n)));
      sentServer += n;
    }
  }
  while (waitingVerdict) {
    waitingVerdict = false;
    take(session.verdict(judge(*session.heldMessage())));
  }
  if (toClient != expectedClient || toServer != expectedServer || !ended) __builtin_trap();
}

void rawStreams(Bytes& in) {
  Pop3Session session({64});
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
