// Whole client and server streams through one session, each cut at every boundary: the
// bytes each side receives, the messages analysed and the end of the session must not
// depend on how TCP delivered them.
#include <gtest/gtest.h>

#include <algorithm>

#include "analysis/verdict.h"
#include "proxy/pop3_session.h"
#include "support/client_bytes.h"
#include "support/memory_file.h"

namespace vorna::testing {
namespace {

using analysis::Verdict;
using proxy::Pop3Session;

// A message is spam here when the content rules found a keyword in it while it arrived.
Verdict judge(const Pop3Session& session) {
  return session.contentMatches().keyword ? Verdict{true, "KeyWord   "} : Verdict{};
}

// What the analysis of a header reads: the text before the subject marker.
std::string headerPart(const std::string& message) {
  return std::string(analysis::headerPartOf(message).value_or("(no subject marker)"));
}

struct Outcome {
  std::string toServer;
  std::string toClient;
  std::vector<std::string> analysed;
  bool ended = false;
  bool passedUnjudged = false;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "toServer=" << ::testing::PrintToString(o.toServer) << " toClient=" << ::testing::PrintToString(o.toClient)
      << " analysed=" << ::testing::PrintToString(o.analysed) << " ended=" << o.ended << " unjudged=" << o.passedUnjudged;
}

// Feeds the pieces in order ('c' client, 's' server). Verdicts come at once, or only
// after everything was fed (the server's later data then waits for them).
class Driver {
 public:
  // With files, held messages spend a budget of `budget` bytes before they go on in files.
  Driver(proxy::SessionLimits limits, bool lateVerdicts, Files files = Files::None, std::size_t budget = 0)
      : session_(limits, openerFor(files),
                 files == Files::None ? nullptr : std::make_shared<proxy::MemoryBudget>(budget)),
        late_(lateVerdicts),
        files_(files) {}

  void feed(char side, std::string_view bytes) {
    take(side == 'c' ? session_.clientData(bytes) : session_.serverData(bytes));
  }
  Outcome finish() {
    while (pendingVerdict_) {
      pendingVerdict_ = false;
      take(session_.verdict(judge(session_)));
    }
    return outcome_;
  }

 private:
  void take(const proxy::SessionOutput& out) {
    outcome_.toServer += out.toServer;
    outcome_.toClient += clientBytesOf(out);
    outcome_.ended = outcome_.ended || out.endSession;
    outcome_.passedUnjudged = outcome_.passedUnjudged || out.passedUnjudged;
    if (!out.analyse) return;
    // With files, the analysis reads only what it needs: the header part.
    const auto held = session_.heldMessage();
    outcome_.analysed.push_back(files_ == Files::None ? *held : headerPart(*held));
    if (late_) {
      pendingVerdict_ = true;
    } else {
      take(session_.verdict(judge(session_)));
    }
  }
  Pop3Session session_;
  bool late_;
  Files files_;
  bool pendingVerdict_ = false;
  Outcome outcome_;
};

const std::string kGreeting = "+OK ready\r\n";
const std::string kClean = "+OK 60 octets\r\nFrom: <a@example.org>\r\nSubject: Hello\r\n\r\nHi\r\n..dot\r\n.\r\n";
const std::string kSpam = "+OK\r\nSubject: Viagra pills\r\n\r\nbody\r\n.\r\n";
const std::string kSpamTagged = "+OK\r\nSubject: VORNA: Viagra pills\r\n\r\nbody\r\nMotivo Scarto: KeyWord   \r\n.\r\n";

struct StreamCase {
  const char* name;
  std::string client;  // everything the mail client writes, pipelined
  std::string server;  // everything the server answers
  Outcome expected;
  std::size_t maxHeld = proxy::kDefaultMaxHeldBytes;
};

const std::string kList = "+OK 2 messages\r\n1 60\r\n2 40\r\n.\r\n";

const StreamCase kCases[] = {
    {"pipelined retrieves are each judged",
     "RETR 1\r\nRETR 2\r\nQUIT\r\n",
     kGreeting + kClean + kSpam + "+OK bye\r\n",
     {"RETR 1\r\nRETR 2\r\nQUIT\r\n", kGreeting + kClean + kSpamTagged + "+OK bye\r\n", {kClean, kSpam}, true}},
    {"LIST and RETR in one write: only the message is held",
     "LIST\r\nRETR 2\r\n",
     kGreeting + kList + kSpam,
     {"LIST\r\nRETR 2\r\n", kGreeting + kList + kSpamTagged, {kSpam}, false}},
    {"a reply to LIST with Viagra in it is not a message",
     "LIST\r\nUIDL\r\nUIDL 1\r\nTOP 1 0\r\nSTAT\r\n",
     kGreeting + "+OK\r\n1 Viagra\r\n.\r\n" + "+OK\r\n1 abc\r\n.\r\n" + "+OK 1 abc\r\n" +
         "+OK\r\nSubject: Viagra\r\n\r\n.\r\n" + "+OK 1 60\r\n",
     {"LIST\r\nUIDL\r\nUIDL 1\r\nTOP 1 0\r\nSTAT\r\n",
      kGreeting + "+OK\r\n1 Viagra\r\n.\r\n" + "+OK\r\n1 abc\r\n.\r\n" + "+OK 1 abc\r\n" +
          "+OK\r\nSubject: Viagra\r\n\r\n.\r\n" + "+OK 1 60\r\n",
      {},
      false}},
    {"command words inside arguments mean nothing",
     "USER QUIT\r\nPASS xRETRQUITx\r\nSTAT\r\n",
     kGreeting + "+OK\r\n+OK logged in\r\n+OK 1 60\r\n",
     {"USER QUIT\r\nPASS xRETRQUITx\r\nSTAT\r\n", kGreeting + "+OK\r\n+OK logged in\r\n+OK 1 60\r\n", {}, false}},
    {"keywords in any letter case",
     "retr 1\r\nReTr 2\r\nquit\r\n",
     kGreeting + kClean + kSpam + "+OK bye\r\n",
     {"retr 1\r\nReTr 2\r\nquit\r\n", kGreeting + kClean + kSpamTagged + "+OK bye\r\n", {kClean, kSpam}, true}},
    {"-ERR to RETR is one line and the next reply is matched to the next command",
     "RETR 9\r\nRETR 1\r\n",
     kGreeting + "-ERR no such message\r\n" + kClean,
     {"RETR 9\r\nRETR 1\r\n", kGreeting + "-ERR no such message\r\n" + kClean, {kClean}, false}},
    {"a -ERR to QUIT still ends the session",
     "QUIT\r\n",
     kGreeting + "-ERR some deleted messages not removed\r\n",
     {"QUIT\r\n", kGreeting + "-ERR some deleted messages not removed\r\n", {}, true}},
    {"STLS is answered locally, in its turn, and left out of CAPA",
     "CAPA\r\nSTLS\r\nSTAT\r\nstls\r\n",
     kGreeting + "+OK\r\nTOP\r\nSTLS\r\nstls\r\nPIPELINING\r\nUIDL\r\n.\r\n" + "+OK 1 60\r\n",
     {"CAPA\r\nSTAT\r\n",
      kGreeting + "+OK\r\nTOP\r\nPIPELINING\r\nUIDL\r\n.\r\n" +
          "-ERR STLS is not available on the local connection\r\n+OK 1 60\r\n" +
          "-ERR STLS is not available on the local connection\r\n",
      {},
      false}},
    {"a line sent before AUTH's challenge is a command; challenges pass",
     "AUTH PLAIN\r\nQUIT\r\n",
     kGreeting + "+ \r\n+OK logged in\r\n",
     {"AUTH PLAIN\r\nQUIT\r\n", kGreeting + "+ \r\n+OK logged in\r\n", {}, false}},
    {"RETR pipelined behind AUTH with an initial response is judged",
     "AUTH PLAIN AG1lAHB3\r\nRETR 1\r\n",
     kGreeting + "+OK logged in\r\n" + kSpam,
     {"AUTH PLAIN AG1lAHB3\r\nRETR 1\r\n", kGreeting + "+OK logged in\r\n" + kSpamTagged, {kSpam}, false}},
    {"AUTH alone lists mechanisms in a multi-line reply",
     "AUTH\r\nRETR 1\r\n",
     kGreeting + "+OK\r\nPLAIN\r\n.\r\n" + kClean,
     {"AUTH\r\nRETR 1\r\n", kGreeting + "+OK\r\nPLAIN\r\n.\r\n" + kClean, {kClean}, false}},
    {"a message larger than the limit passes unjudged, byte for byte",
     "RETR 1\r\nRETR 2\r\n",
     kGreeting + kSpam + "+OK\r\nSubject: x\r\n\r\nshort\r\n.\r\n",
     {"RETR 1\r\nRETR 2\r\n", kGreeting + kSpam + "+OK\r\nSubject: x\r\n\r\nshort\r\n.\r\n",
      {"+OK\r\nSubject: x\r\n\r\nshort\r\n.\r\n"}, false, true},
     32},
    {"a spam message without a subject marker gets a tag line",
     "RETR 1\r\n",
     kGreeting + "+OK\r\nFrom: x\r\n\r\nViagra\r\n.\r\n",
     {"RETR 1\r\n", kGreeting + "+OK\r\nFrom: x\r\n\r\nViagra\r\nSubject: VORNA:\r\nMotivo Scarto: KeyWord   \r\n.\r\n",
      {"+OK\r\nFrom: x\r\n\r\nViagra\r\n.\r\n"}, false}},
    {"the first Subject: is tagged wherever it is, SUBJECT: only when there is none",
     "RETR 1\r\nRETR 2\r\n",
     kGreeting + "+OK\r\nSUBJECT: a\r\n\r\nViagra\r\nSubject: b\r\n.\r\n" + "+OK\r\nSUBJECT: a\r\n\r\nViagra\r\n.\r\n",
     {"RETR 1\r\nRETR 2\r\n",
      kGreeting + "+OK\r\nSUBJECT: a\r\n\r\nViagra\r\nSubject: VORNA: b\r\nMotivo Scarto: KeyWord   \r\n.\r\n" +
          "+OK\r\nSUBJECT: VORNA: a\r\n\r\nViagra\r\nMotivo Scarto: KeyWord   \r\n.\r\n",
      {"+OK\r\nSUBJECT: a\r\n\r\nViagra\r\nSubject: b\r\n.\r\n", "+OK\r\nSUBJECT: a\r\n\r\nViagra\r\n.\r\n"},
      false}},
    {"a dot after a bare line feed is message text: only CR LF . CR LF ends it",
     "RETR 1\r\nSTAT\r\n",
     kGreeting + "+OK\r\nSubject: a\r\n\r\nhi\n.\r\n+OK 1 1\r\nViagra\r\n.\r\n" + "+OK 1 60\r\n",
     {"RETR 1\r\nSTAT\r\n",
      kGreeting + "+OK\r\nSubject: VORNA: a\r\n\r\nhi\n.\r\n+OK 1 1\r\nViagra\r\nMotivo Scarto: KeyWord   \r\n.\r\n" +
          "+OK 1 60\r\n",
      {"+OK\r\nSubject: a\r\n\r\nhi\n.\r\n+OK 1 1\r\nViagra\r\n.\r\n"},
      false}},
    {"a line of only a dot ends the message, a dot-stuffed one does not",
     "RETR 1\r\n",
     kGreeting + "+OK\r\nSubject: a\r\n\r\n..\r\n.x\r\n.\r\n",
     {"RETR 1\r\n", kGreeting + "+OK\r\nSubject: a\r\n\r\n..\r\n.x\r\n.\r\n",
      {"+OK\r\nSubject: a\r\n\r\n..\r\n.x\r\n.\r\n"}, false}},
};

Outcome run(const StreamCase& c, const std::vector<std::pair<char, std::string_view>>& pieces, bool late) {
  Driver d({c.maxHeld}, late);
  for (const auto& [side, bytes] : pieces) d.feed(side, bytes);
  return d.finish();
}

TEST(Pop3Streams, EveryCaseCutAtEveryBoundary) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string_view client = c.client, server = c.server;
    for (bool late : {false, true}) {
      ASSERT_EQ(run(c, {{'c', client}, {'s', server}}, late), c.expected) << "whole, late verdicts " << late;
      for (std::size_t i = 1; i < client.size(); ++i) {
        ASSERT_EQ(run(c, {{'c', client.substr(0, i)}, {'c', client.substr(i)}, {'s', server}}, late), c.expected)
            << "client cut at " << i;
      }
      for (std::size_t i = 1; i < server.size(); ++i) {
        ASSERT_EQ(run(c, {{'c', client}, {'s', server.substr(0, i)}, {'s', server.substr(i)}}, late), c.expected)
            << "server cut at " << i;
      }
      std::vector<std::pair<char, std::string_view>> bytes;
      for (std::size_t i = 0; i < client.size(); ++i) bytes.emplace_back('c', client.substr(i, 1));
      for (std::size_t i = 0; i < server.size(); ++i) bytes.emplace_back('s', server.substr(i, 1));
      ASSERT_EQ(run(c, bytes, late), c.expected) << "byte by byte";
    }
  }
}

// Past the budget's edge a message goes on in a file: the client gets exactly what it
// gets when everything is held in memory, wherever the file begins (a budget of 0: the
// whole reply in the file), and also when the file fills up or none can be made.
TEST(Pop3Streams, EveryCaseTheSameWhenMessagesGoOnInFiles) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    auto expected = c.expected;
    std::transform(expected.analysed.begin(), expected.analysed.end(), expected.analysed.begin(), headerPart);
    const std::string_view client = c.client, server = c.server;
    for (auto files : {Files::Plenty, Files::FillUp, Files::Refused}) {
      for (std::size_t inMemory : {0, 9, 40}) {
        auto run = [&](const std::vector<std::string_view>& serverPieces, bool late) {
          Driver d({c.maxHeld}, late, files, inMemory);
          d.feed('c', client);
          for (auto piece : serverPieces) d.feed('s', piece);
          return d.finish();
        };
        for (bool late : {false, true}) {
          ASSERT_EQ(run({server}, late), expected) << "whole, in memory " << inMemory;
          for (std::size_t i = 1; i < server.size(); ++i) {
            ASSERT_EQ(run({server.substr(0, i), server.substr(i)}, late), expected)
                << "server cut at " << i << ", in memory " << inMemory << ", files " << static_cast<int>(files);
          }
        }
        std::vector<std::string_view> bytes;
        for (std::size_t i = 0; i < server.size(); ++i) bytes.push_back(server.substr(i, 1));
        ASSERT_EQ(run(bytes, false), expected) << "byte by byte, in memory " << inMemory;
      }
    }
  }
}

// Byte by byte, the file takes over at every point of a spam message: inside the subject
// marker, inside the end line, anywhere.
TEST(Pop3Streams, SpamIsTaggedWhereverTheFileBegins) {
  const std::string reply = "+OK\r\nFrom: x\r\nSubject: Viagra\r\n\r\nbody\r\n.\r\n";
  const std::string tagged = "+OK\r\nFrom: x\r\nSubject: VORNA: Viagra\r\n\r\nbody\r\nMotivo Scarto: KeyWord   \r\n.\r\n";
  for (std::size_t inMemory = 0; inMemory <= reply.size(); ++inMemory) {
    Driver d({}, false, Files::Plenty, inMemory);
    d.feed('c', "RETR 1\r\n");
    d.feed('s', kGreeting);
    for (char byte : reply) d.feed('s', std::string(1, byte));
    EXPECT_EQ(d.finish().toClient, kGreeting + tagged) << "in memory " << inMemory;
  }
}

// The client writes its next command while the reply to the previous one is arriving.
TEST(Pop3Streams, CommandWrittenDuringAReplyDoesNotRestartIt) {
  const std::string firstReply = kGreeting + kClean;
  for (std::size_t cut = 1; cut < firstReply.size(); ++cut) {
    Driver d({}, false);
    d.feed('c', "RETR 1\r\n");
    d.feed('s', std::string_view(firstReply).substr(0, cut));
    d.feed('c', "RETR 2\r\n");
    d.feed('s', std::string_view(firstReply).substr(cut));
    d.feed('s', kSpam);
    const auto outcome = d.finish();
    ASSERT_EQ(outcome.toClient, firstReply + kSpamTagged) << "cut at " << cut;
    ASSERT_EQ(outcome.analysed, (std::vector<std::string>{kClean, kSpam}));
  }
}

TEST(Pop3Streams, CommandsAfterAnAuthExchangeAreCommandsAgain) {
  Driver d({}, false);
  d.feed('c', "AUTH PLAIN\r\n");
  d.feed('s', kGreeting + "+ \r\n");
  d.feed('c', "AHVzZXIAcmV0cg==\r\n");
  d.feed('s', "+OK logged in\r\n");
  d.feed('c', "RETR 1\r\n");
  d.feed('s', kSpam);
  const auto outcome = d.finish();
  EXPECT_EQ(outcome.toClient, kGreeting + "+ \r\n+OK logged in\r\n" + kSpamTagged);
  EXPECT_EQ(outcome.toServer, "AUTH PLAIN\r\nAHVzZXIAcmV0cg==\r\nRETR 1\r\n");
}

TEST(Pop3Streams, ClientLineEndsAtLineFeedEvenWithoutCarriageReturn) {
  Driver d({}, false);
  d.feed('c', "RETR 1\n");
  d.feed('s', kGreeting + kSpam);
  EXPECT_EQ(d.finish().toClient, kGreeting + kSpamTagged);
}

TEST(Pop3Streams, OverlongLinesAreRelayedAndStillRouted) {
  Driver d({}, false);
  const std::string longPass = "PASS " + std::string(100 * 1024, 'x') + "\r\n";
  d.feed('c', std::string_view(longPass).substr(0, 70 * 1024));
  d.feed('c', std::string_view(longPass).substr(70 * 1024));
  d.feed('c', "RETR 1\r\n");
  d.feed('s', kGreeting + "-ERR too long\r\n" + kSpam);
  const auto outcome = d.finish();
  EXPECT_EQ(outcome.toServer, longPass + "RETR 1\r\n");
  EXPECT_EQ(outcome.toClient, kGreeting + "-ERR too long\r\n" + kSpamTagged);
}

TEST(Pop3Streams, ServerWithoutLineEndsIsCutOff) {
  Pop3Session session;
  const auto out = session.serverData(std::string(65 * 1024, 'x'));
  EXPECT_TRUE(out.serverBroken);
  EXPECT_TRUE(out.endSession);
  EXPECT_EQ(out.toClient, "");
}

// The room a held message takes, seen in the budget it spends.
TEST(Pop3Streams, AnnouncedSizeGuidesRoomButNeverReservesAheadOfTheData) {
  const auto spare = [] { return std::make_shared<proxy::MemoryBudget>(std::size_t{1} << 30); };
  const auto liarSpent = spare();
  Pop3Session liar({}, openerFor(Files::Plenty), liarSpent);
  liar.clientData("RETR 1\r\n");
  liar.serverData(kGreeting + "+OK 2147483648 octets\r\nSubject: x\r\n");
  EXPECT_LE(liarSpent->inUse(), 256u * 1024) << "a claimed size reserves at most the first room";
  liar.serverData(std::string(1 << 20, 'a'));
  EXPECT_LE(liarSpent->inUse(), 2u * (1 << 20) + 64 * 1024);

  const auto spent = spare();
  Pop3Session honest({}, openerFor(Files::Plenty), spent);
  const std::size_t size = 3 << 20;
  honest.clientData("RETR 1\r\n");
  honest.serverData(kGreeting + "+OK " + std::to_string(size) + " octets\r\n");
  std::size_t sent = 0;
  for (; sent < size / 2; sent += 64 * 1024) honest.serverData(std::string(64 * 1024, 'b') + "\r\n");
  const auto room = spent->inUse();
  EXPECT_GE(room, size) << "past an eighth the announced size is believed";
  for (; sent < size; sent += 64 * 1024) honest.serverData(std::string(64 * 1024, 'b') + "\r\n");
  EXPECT_EQ(spent->inUse(), room) << "and the rest is held without another block";
  EXPECT_LE(room, size + size / 8 + 64 * 1024) << "an honest size is not doubled past";
}

// What a session output sends the client, and how many of those bytes were in memory.
std::pair<std::string, std::size_t> released(const proxy::SessionOutput& out) {
  std::size_t inMemory = 0;
  for (const auto& part : out.toClientParts) inMemory += part.block ? part.size() : 0;
  return {clientBytesOf(out), inMemory};
}

// Sessions share one budget: a message stays in memory while the budget allows and goes
// on in its file exactly at its edge; the memory comes back once the bytes released from
// it are gone, and at once from a session that ends while it holds a message.
TEST(Pop3Streams, HeldMessagesShareOneBudget) {
  const auto budget = std::make_shared<proxy::MemoryBudget>(150'000);
  const auto reply = [](std::size_t size) {
    return "+OK\r\nSubject: x\r\n\r\n" + std::string(size, 'b') + "\r\n.\r\n";
  };
  std::vector<Pop3Session> sessions(3, Pop3Session({}, openerFor(Files::Plenty), budget));
  std::vector<proxy::SessionOutput> outputs;
  for (auto& session : sessions) {
    session.clientData("RETR 1\r\n");
    session.serverData(kGreeting);
  }
  ASSERT_TRUE(sessions[0].serverData(reply(50'000)).analyse);
  const auto firstRoom = budget->inUse();
  EXPECT_GE(firstRoom, reply(50'000).size()) << "the first message is held in memory";
  ASSERT_TRUE(sessions[1].serverData(reply(100'000)).analyse);
  EXPECT_EQ(budget->inUse(), budget->limit()) << "the second fills the budget to its edge";
  ASSERT_TRUE(sessions[2].serverData(reply(1'000)).analyse);
  EXPECT_EQ(budget->inUse(), budget->limit());

  for (std::size_t n = 0; n < sessions.size(); ++n) outputs.push_back(sessions[n].verdict({}));
  const auto [second, secondInMemory] = released(outputs[1]);
  EXPECT_EQ(second, reply(100'000));
  EXPECT_EQ(secondInMemory, budget->limit() - firstRoom) << "in memory up to the edge, the rest from its file";
  const auto [third, thirdInMemory] = released(outputs[2]);
  EXPECT_EQ(third, reply(1'000));
  EXPECT_EQ(thirdInMemory, 0u) << "with the budget spent, a message is all in its file";

  outputs[0] = {};
  EXPECT_EQ(budget->inUse(), budget->limit() - firstRoom) << "written out: its memory is back";
  outputs.clear();
  EXPECT_EQ(budget->inUse(), 0u);

  sessions[0].clientData("RETR 2\r\n");
  sessions[0].serverData("+OK\r\nSubject: y\r\n\r\n" + std::string(10'000, 'c'));
  EXPECT_GT(budget->inUse(), 0u);
  sessions[0].discardHeld();
  EXPECT_EQ(budget->inUse(), 0u) << "a session that ends gives back what it held";
}

// QUIT reaches the server only once every command before it has its whole reply, and
// whatever the client sends after it waits behind it.
TEST(Pop3Streams, QuitWaitsForTheRepliesBeforeIt) {
  Driver d({}, true);
  d.feed('c', "STAT\r\nRETR 1\r\nQUIT\r\nNOOP\r\n");
  d.feed('s', kGreeting + "+OK 1 60\r\n" + kSpam.substr(0, 10));
  EXPECT_EQ(d.finish().toServer, "STAT\r\nRETR 1\r\n") << "the message is still arriving";
  d.feed('s', kSpam.substr(10));
  EXPECT_EQ(d.finish().toServer, "STAT\r\nRETR 1\r\nQUIT\r\nNOOP\r\n") << "its end line has come";
  d.feed('s', "+OK bye\r\n");
  const auto outcome = d.finish();
  EXPECT_EQ(outcome.toClient, kGreeting + "+OK 1 60\r\n" + kSpamTagged + "+OK bye\r\n");
  EXPECT_TRUE(outcome.ended);

  Driver local({}, false);  // behind a STLS the filter answers itself, and the greeting
  local.feed('c', "STLS\r\nQUIT\r\n");
  EXPECT_EQ(local.finish().toServer, "");
  local.feed('s', kGreeting);
  EXPECT_EQ(local.finish().toServer, "QUIT\r\n");
}

// A capability list is held to take STLS out of it, but not without bound: past 64 KB it
// passes as it came.
TEST(Pop3Streams, CapabilityListPast64KbPassesAsItCame) {
  std::string capa = "+OK\r\nSTLS\r\n";
  while (capa.size() <= 64 * 1024) capa += "X-VERY-LONG-CAPABILITY-LINE-OF-A-SERVER\r\n";
  capa += ".\r\n";
  for (std::size_t piece : {std::size_t{1000}, capa.size()}) {
    Driver d({}, false);
    d.feed('c', "CAPA\r\nSTAT\r\n");
    d.feed('s', kGreeting);
    for (std::size_t at = 0; at < capa.size(); at += piece) d.feed('s', std::string_view(capa).substr(at, piece));
    d.feed('s', "+OK 1 60\r\n");
    EXPECT_TRUE(d.finish().toClient == kGreeting + capa + "+OK 1 60\r\n") << "pieces of " << piece;
  }
}

// When the temporary file fails, a message is read back into memory only while it is
// small; a larger one passes on unjudged, byte for byte.
TEST(Pop3Streams, MessageWhoseFileFailsPassesUnjudgedPastTheBound) {
  const std::string large = "+OK\r\nSubject: Viagra\r\n\r\n" + std::string(300, 'a') + "\r\n.\r\n";
  for (auto files : {Files::FillUp, Files::Refused}) {
    SCOPED_TRACE(static_cast<int>(files));
    for (std::size_t piece : {std::size_t{1}, std::size_t{50}, large.size()}) {
      proxy::SessionLimits limits;
      limits.failedFileBytes = 100;
      Driver d(limits, false, files, 16);
      d.feed('c', "RETR 1\r\nRETR 2\r\n");
      d.feed('s', kGreeting);
      for (std::size_t at = 0; at < large.size(); at += piece) d.feed('s', std::string_view(large).substr(at, piece));
      d.feed('s', kSpam);
      const auto outcome = d.finish();
      EXPECT_EQ(outcome.toClient, kGreeting + large + kSpamTagged) << "pieces of " << piece;
      EXPECT_TRUE(outcome.passedUnjudged);
      EXPECT_EQ(outcome.analysed.size(), 1u) << "only the small message is judged";
    }
  }
}

// The analysis reads the header part, and of one longer than its bound only the start:
// the file is never read back beyond it. The tag still goes after the real marker.
TEST(Pop3Streams, AnalysisReadsABoundedHeaderPartOutOfTheFile) {
  const std::string header = "+OK\r\nReceived: [192.0.2.1]\r\nX-Padding: " + std::string(200, 'p') + "\r\n";
  const std::string message = header + "Subject: Viagra\r\n\r\nbody\r\n.\r\n";
  proxy::SessionLimits limits;
  limits.analysedBytes = 40;
  Driver d(limits, false, Files::Plenty, 16);
  d.feed('c', "RETR 1\r\n");
  d.feed('s', kGreeting + message);
  const auto outcome = d.finish();
  EXPECT_EQ(outcome.analysed, std::vector<std::string>{header.substr(0, 40)});
  EXPECT_EQ(outcome.toClient,
            kGreeting + header + "Subject: VORNA: Viagra\r\n\r\nbody\r\nMotivo Scarto: KeyWord   \r\n.\r\n");
}

}  // namespace
}  // namespace vorna::testing
