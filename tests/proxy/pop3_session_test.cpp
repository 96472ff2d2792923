/*
 * Drives Pop3Session one exchange at a time through Dialogue, which feeds client and server
 * chunks, adds up what goes each way, records each message offered for analysis and whether the
 * session ended. Ordinary replies must pass at once and unchanged. A RETR reply is held until its
 * CR LF . CR LF end line, offered whole however it was split, and released in one send once
 * verdict is called: unchanged when clean, or with a subject prefix and a reason line when spam.
 * Server data that arrives during analysis waits behind the held message.
 */
#include <gtest/gtest.h>

#include "proxy/pop3_session.h"
#include "support/client_bytes.h"

namespace vorna::testing {
namespace {

using analysis::Verdict;
using proxy::Pop3Session;

// Drives one session, past the server's greeting, and keeps everything sent each way.
struct Dialogue {
  // The greeting's output is dropped, not taken, so toClient never contains it and each test
  // starts in the command phase.
  Dialogue() { session.serverData("+OK ready\r\n"); }
  Pop3Session session;
  std::string toServer;
  std::string toClient;
  std::vector<std::string> clientSends;  // each send to the client, as one piece
  // The held message is copied when the output asks for analysis, before any verdict releases it.
  std::vector<std::string> analysed;
  bool ended = false;

  void take(const proxy::SessionOutput& out) {
    toServer += out.toServer;
    // An output with no client bytes is not counted as a send, so clientSends.back() is the last
    // real send.
    const auto sent = clientBytesOf(out);
    if (!sent.empty()) {
      toClient += sent;
      clientSends.push_back(sent);
    }
    if (out.analyse) analysed.push_back(*session.heldMessage());
    // Once any output ends the session, later outputs cannot clear the flag.
    ended = ended || out.endSession;
  }
  void client(std::string_view chunk) { take(session.clientData(chunk)); }
  void server(std::string_view chunk) { take(session.serverData(chunk)); }
  // substr clips at the end, so the last piece may be shorter: 7-byte pieces of a 20-byte text are
  // 7, 7 and 6.
  void serverInPieces(std::string_view text, std::size_t piece) {
    for (std::size_t i = 0; i < text.size(); i += piece) server(text.substr(i, piece));
  }
  void decide(const Verdict& verdict) { take(session.verdict(verdict)); }
};

// The dot-stuffed line must not end the message. The +OK status line is part of what is held and
// analysed.
const std::string kMessage =
    "+OK 120 octets\r\nReceived: from relay [192.0.2.7]\r\nFrom: <a@example.org>\r\nSubject: Cheap\r\n\r\n"
    "Hello\r\n..dot-stuffed line\r\n.\r\n";

TEST(Pop3Session, WholeDialoguePassesUnchangedButTheRetrieveReply) {
  Dialogue d;
  const std::pair<std::string, std::string> exchange[] = {
      {"USER me\r\n", "+OK\r\n"}, {"PASS pw\r\n", "+OK logged in\r\n"},
      {"STAT\r\n", "+OK 1 120\r\n"},   {"LIST\r\n", "+OK\r\n1 120\r\n.\r\n"},
  };
  std::string expectedServer, expectedClient;
  for (const auto& [command, reply] : exchange) {
    d.client(command);
    d.server(reply);
    expectedServer += command;
    expectedClient += reply;
  }
  d.client("RETR 1\r\n");
  d.serverInPieces(kMessage, 7);
  // The four ordinary replies have arrived, but no byte of the RETR reply may go out before its
  // verdict.
  EXPECT_EQ(d.toClient, expectedClient) << "nothing of the message before its end";
  ASSERT_EQ(d.analysed, std::vector<std::string>{kMessage});
  // A default Verdict is taken as clean: the message goes out unchanged.
  d.decide(Verdict{});
  EXPECT_EQ(d.clientSends.back(), kMessage) << "clean: byte for byte, in one send";
  d.client("DELE 1\r\n");
  d.server("+OK deleted\r\n");
  // The session does not end on DELE, nor on QUIT itself, only on the server's reply to QUIT.
  EXPECT_FALSE(d.ended);
  d.client("QUIT\r\n");
  d.server("+OK bye\r\n");
  EXPECT_TRUE(d.ended);
  EXPECT_EQ(d.toServer, expectedServer + "RETR 1\r\nDELE 1\r\nQUIT\r\n");
  EXPECT_EQ(d.toClient, expectedClient + kMessage + "+OK deleted\r\n+OK bye\r\n");
}

TEST(Pop3Session, MessageSplitAtEveryBoundaryIsHeldWhole) {
  // Every split from 1 to size-1, in a fresh Dialogue each time, including splits inside the
  // dot-stuffed line and inside the end line.
  for (std::size_t split = 1; split < kMessage.size(); ++split) {
    Dialogue d;
    d.client("RETR 1\r\n");
    d.server(std::string_view(kMessage).substr(0, split));
    d.server(std::string_view(kMessage).substr(split));
    ASSERT_EQ(d.analysed.size(), 1u) << "split at " << split;
    EXPECT_EQ(d.analysed[0], kMessage);
    d.decide(Verdict{});
    EXPECT_EQ(d.clientSends, std::vector<std::string>{kMessage});
  }
  Dialogue byteByByte;
  byteByByte.client("RETR 1\r\n");
  byteByByte.serverInPieces(kMessage, 1);
  ASSERT_EQ(byteByByte.analysed, std::vector<std::string>{kMessage});
}

TEST(Pop3Session, ContentRulesAreFoundWhileTheMessageArrives) {
  // The content rules run as bytes arrive: the header charset and the body keyword must both be
  // found wherever the split falls, even inside the Content-Type line.
  const std::string message = "+OK\r\nSubject: x\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\nviagra\r\n.\r\n";
  for (std::size_t split = 1; split < message.size(); ++split) {
    Dialogue d;
    d.client("RETR 1\r\n");
    d.server(std::string_view(message).substr(0, split));
    // The start of a next reply rides in the same chunk, so the end line must be found with data
    // after it.
    d.server(message.substr(split) + "+OK after");
    const auto found = d.session.contentMatches();
    EXPECT_TRUE(found.charset && found.keyword) << "split at " << split;
  }
  Dialogue clean;
  clean.client("RETR 1\r\n");
  clean.server("+OK\r\nSubject: x\r\n\r\nhello\r\n.\r\n");
  clean.server("+OK viagra after the end line");
  EXPECT_FALSE(clean.session.contentMatches().keyword) << "what follows the end line is not the message";
}

// With a spam verdict, the first Subject: gets the prefix even in the body, and SUBJECT: gets it
// only when there is no Subject:. Without either, a bare Subject line is added before the reason
// line. The reason text is copied as given, trailing spaces included.
TEST(Pop3Session, SpamIsTaggedAndGivenItsReason) {
  struct Case {
    std::string name;
    std::string message;
    std::string released;
  };
  const Case cases[] = {
      {"Subject line", "+OK\r\nFrom: x\r\nSubject: Cheap\r\n\r\nbody\r\n.\r\n",
       "+OK\r\nFrom: x\r\nSubject: VORNA: Cheap\r\n\r\nbody\r\nMotivo Scarto: KeyWord   \r\n.\r\n"},
      {"SUBJECT line", "+OK\r\nSUBJECT: X\r\n\r\nbody\r\n.\r\n",
       "+OK\r\nSUBJECT: VORNA: X\r\n\r\nbody\r\nMotivo Scarto: KeyWord   \r\n.\r\n"},
      {"no subject", "+OK\r\nFrom: x\r\n\r\nbody\r\n.\r\n",
       "+OK\r\nFrom: x\r\n\r\nbody\r\nSubject: VORNA:\r\nMotivo Scarto: KeyWord   \r\n.\r\n"},
      {"Subject only in the body", "+OK\r\nFrom: x\r\n\r\nRe Subject: y\r\n.\r\n",
       "+OK\r\nFrom: x\r\n\r\nRe Subject: VORNA: y\r\nMotivo Scarto: KeyWord   \r\n.\r\n"},
      {"empty message", "+OK\r\n.\r\n", "+OK\r\nSubject: VORNA:\r\nMotivo Scarto: KeyWord   \r\n.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Dialogue d;
    d.client("RETR 1\r\n");
    d.server(c.message);
    d.decide(Verdict{true, "KeyWord   "});
    EXPECT_EQ(d.clientSends, std::vector<std::string>{c.released});
  }
}

TEST(Pop3Session, ErrorReplyToRetrIsPassedOnAtOnce) {
  Dialogue d;
  d.client("RETR 9\r\n");
  // A -ERR line without its CR LF is kept back until the line end arrives.
  d.server("-ERR no such");
  EXPECT_EQ(d.toClient, "");
  d.server(" message\r\n");
  EXPECT_EQ(d.toClient, "-ERR no such message\r\n");
  EXPECT_TRUE(d.analysed.empty());
  // After the error line, RaccoltaInCorso must be false, and the next command gets its reply
  // straight through.
  EXPECT_FALSE(d.session.RaccoltaInCorso());
  d.client("STAT\r\n");
  d.server("+OK 0 0\r\n");
  EXPECT_EQ(d.toClient, "-ERR no such message\r\n+OK 0 0\r\n");
}

TEST(Pop3Session, ServerDataDuringAnalysisWaitsInOrder) {
  Dialogue d;
  // The +OK bye that arrives behind the message must queue behind it, and the session may end only
  // once the tagged message is out.
  d.client("RETR 1\r\nQUIT\r\n");  // a client that sends both at once
  d.server(kMessage + "+OK bye");
  ASSERT_EQ(d.analysed, std::vector<std::string>{kMessage});
  d.server("\r\n");
  EXPECT_FALSE(d.ended) << "the session never ends before the message is out";
  EXPECT_EQ(d.toClient, "");
  d.decide(Verdict{true, "CharSet   "});
  EXPECT_EQ(d.toClient,
            "+OK 120 octets\r\nReceived: from relay [192.0.2.7]\r\nFrom: <a@example.org>\r\nSubject: VORNA: Cheap\r\n\r\n"
            "Hello\r\n..dot-stuffed line\r\nMotivo Scarto: CharSet   \r\n.\r\n+OK bye\r\n");
  EXPECT_TRUE(d.ended);
}

// The QUIT reply is recognised across chunks: a lone + is not enough to end the session.
TEST(Pop3Session, QuitEndsOnAPlusOkSplitOverChunks) {
  Dialogue d;
  d.client("QUIT\r\n");
  d.server("+");
  EXPECT_FALSE(d.ended);
  d.server("OK\r\n");
  EXPECT_TRUE(d.ended);
  EXPECT_EQ(d.toClient, "+OK\r\n");
}

}  // namespace
}  // namespace vorna::testing
