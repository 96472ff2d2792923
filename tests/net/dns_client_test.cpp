/*
 * Drives net::DnsClient against a local UDP responder whose script decides, for each query it
 * receives, which datagrams go back. Each test checks the answer text, the query bytes or the
 * client's socket state. The fixture's one io_context runs both the client and the responder, so a
 * lookup advances only while the test pumps that context. lookupAt issues a lookup and runs
 * handlers one at a time until the callback has stored an answer. Tests that need several lookups
 * outstanding call client.lookup directly and pump until enough callbacks have run.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "net/dns_client.h"
#include "net/dns_socket_pool.h"
#include "activity/socket_state.h"
#include "support/fakes.h"
#include "support/udp_responder.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;

class DnsTransport : public ::testing::Test {
 protected:
  // Runs one lookup to completion and returns its answer text.
  std::string lookup(UdpResponder& server, const std::string& name, std::chrono::milliseconds limit = 2s) {
    // The responder is reached on the loopback address, so only its port varies from test to test.
    return lookupAt("127.0.0.1", server.port(), name, limit);
  }
  std::string lookupAt(const std::string& address, std::uint16_t port, const std::string& name,
                       std::chrono::milliseconds limit = 2s) {
    std::optional<std::string> answer;
    client.lookup(address, port, name, limit, [&](const dns::Answer& result) { answer = dns::answerRowText(result); });
    // A previous run that ran out of work leaves the context stopped; without restart, run_one_for
    // would return 0 at once and the loop would end with no answer.
    io.restart();
    // run_one_for returns 0 when no handler ran within 5 s, which ends the loop even if the
    // callback never fired; the result then reads "(none)" and the expectation fails.
    while (!answer && io.run_one_for(5s)) {
    }
    EXPECT_TRUE(answer) << "the lookup never completed";
    return answer.value_or("(none)");
  }

  asio::io_context io;
  RecordingDialogs dialogs;
  // Members are built in declaration order, so io and dialogs exist before the client that takes
  // them.
  net::DnsClient client{io, dialogs};
};

TEST_F(DnsTransport, QueryGoesOutAndTheReplyGivesTheAddress) {
  // Each query gets one reply with response code 0 and one A record for 127.0.0.2.
  UdpResponder server(io, [](const Bytes& q, const auto&) { return std::vector<Datagram>{{replyTo(q, 0, 1, aRecord(127, 0, 0, 2))}}; });
  EXPECT_EQ(lookup(server, "2.0.0.127.bl.test"), "Address: 127.0.0.2");
  // Exactly one query means the client did not send again once the reply had come.
  ASSERT_EQ(server.queries().size(), 1u);
  const auto& query = server.queries()[0];
  EXPECT_EQ(query[2], 0x01) << "recursion desired";
  // A one-question query ends with the question's two 16-bit fields, so its last four bytes are
  // the type and the class.
  const Bytes tail(query.end() - 4, query.end());
  EXPECT_EQ(tail, (Bytes{0, 1, 0, 1})) << "type A, class IN";
  // With the answer in, the lookup's socket is no longer open.
  EXPECT_EQ(client.stateCode(), activity::kClosed);
}

TEST_F(DnsTransport, ResultCarriesTheRecordsTimeToLive) {
  std::uint8_t rcode = 0;
  // rcode is read when each query arrives, so the loop below changes the reply between lookups; a
  // nonzero code sends no answer record, and pointer(12) names the record by the question name
  // just past the 12-byte header.
  UdpResponder server(io, [&](const Bytes& q, const auto&) {
    return std::vector<Datagram>{{replyTo(q, rcode, rcode ? 0 : 1, Packet().pointer(12).record(1, {127, 0, 0, 2}, 777))}};
  });
  std::vector<dns::Answer> results;
  for (const std::uint8_t code : {std::uint8_t{0}, std::uint8_t{3}}) {
    rcode = code;
    client.lookup("127.0.0.1", server.port(), "x.bl.test", 2s, [&](const dns::Answer& r) { results.push_back(r); });
    io.restart();
    // results accumulates over both lookups, so the first pass waits for 1 result and the second
    // for 2 in all.
    while (results.size() < (code ? 2u : 1u) && io.run_one_for(5s)) {
    }
  }
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].ttl, 777u);
  EXPECT_EQ(results[0].kind, dns::AnswerKind::Address);
  EXPECT_EQ(results[0].address, (dns::Ipv4{{127, 0, 0, 2}}));
  EXPECT_EQ(dns::answerRowText(results[1]), "Name Error");
  EXPECT_EQ(results[1].kind, dns::AnswerKind::NameError);
  EXPECT_EQ(results[1].ttl, 0u);
}

TEST_F(DnsTransport, OnlyTheMatchingReplyIsTaken) {
  UdpResponder server(io, [](const Bytes& q, const auto&) {
    Bytes otherId = replyTo(q, 0, 1, aRecord(127, 0, 0, 66));
    // Flipping every bit of the identifier's low byte makes the reply's identifier differ from the
    // query's.
    otherId[1] ^= 0xff;
    // Keeps the query's identifier but asks about another name, so matching has to compare the
    // question as well.
    Bytes otherQuestion = Packet().header(static_cast<std::uint16_t>(q[0] << 8 | q[1]), 0x8180, 1, 1)
                              .question("3.0.0.127.bl.test", 1).pointer(12).record(1, {127, 0, 0, 67});
    Bytes notAResponse = replyTo(q, 0, 1, aRecord(127, 0, 0, 68));
    // Overwriting the flags byte with 0x01 clears the response bit.
    notAResponse[2] = 0x01;
    Bytes truncated = replyTo(q, 0, 1, aRecord(127, 0, 0, 69));
    // Dropping the last two bytes leaves the answer's address shorter than its four bytes.
    truncated.resize(truncated.size() - 2);
    return std::vector<Datagram>{{otherId},
                                 {otherQuestion},
                                 {notAResponse},
                                 {truncated},
                                 {replyTo(q, 0, 1, aRecord(127, 0, 0, 70)), true},
                                 {replyTo(q, 0, 1, aRecord(127, 0, 0, 2))}};
  });
  EXPECT_EQ(lookup(server, "2.0.0.127.bl.test"), "Address: 127.0.0.2");
}

TEST_F(DnsTransport, QuestionNameMatchesWithoutRegardToCase) {
  UdpResponder server(io, [](const Bytes& q, const auto&) {
    Bytes reply = replyTo(q, 0, 1, aRecord(127, 0, 0, 2));
    // Bytes 12 up to the last four of the query hold the question name, and the reply repeats the
    // question at the same offsets, so only the letters of the name change case.
    for (std::size_t i = 12; i < q.size() - 4; ++i) {
      if (reply[i] >= 'a' && reply[i] <= 'z') reply[i] = static_cast<std::uint8_t>(reply[i] - 32);
    }
    return std::vector<Datagram>{{reply}};
  });
  EXPECT_EQ(lookup(server, "2.0.0.127.bl.test"), "Address: 127.0.0.2");
}

TEST_F(DnsTransport, ResponseCodesEndTheLookup) {
  struct Case {
    std::uint8_t rcode;
    std::string answer;
  };
  // Each case builds its own responder, destroyed before the next case starts; these replies carry
  // no records, and code 9 is expected to give an empty text.
  for (const auto& c : {Case{3, "Name Error"}, Case{2, "Server Failure"}, Case{9, ""}}) {
    UdpResponder server(io, [&](const Bytes& q, const auto&) { return std::vector<Datagram>{{replyTo(q, c.rcode)}}; });
    EXPECT_EQ(lookup(server, "x.bl.test"), c.answer);
  }
}

TEST_F(DnsTransport, SilenceEndsAtTheTimeLimitWithAnEmptyAnswer) {
  UdpResponder server(io, [](const Bytes&, const auto&) { return std::vector<Datagram>{}; });
  const auto started = std::chrono::steady_clock::now();
  std::optional<std::string> answer;
  client.lookup("127.0.0.1", server.port(), "x.bl.test", 200ms, [&](const dns::Answer& result) { answer = dns::answerRowText(result); });
  // Running only 50 ms of the 200 ms limit lets the state be read while the lookup still waits on
  // its socket.
  io.run_for(50ms);
  EXPECT_EQ(client.stateCode(), activity::kOpen);
  io.restart();
  while (!answer && io.run_one_for(5s)) {
  }
  EXPECT_EQ(answer, "");
  // At least the full limit has passed, so the empty answer came from the time limit and not from
  // an early failure.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms);
  EXPECT_EQ(client.stateCode(), activity::kClosed);
}

// The first datagram of the query is lost; the same query sent again is answered.
TEST_F(DnsTransport, ALostQueryIsSentOnceMoreWithinTheLimit) {
  UdpResponder server(io, [&](const Bytes& q, const auto&) {
    if (server.queries().size() == 1) return std::vector<Datagram>{};
    return std::vector<Datagram>{{replyTo(q, 0, 1, aRecord(127, 0, 0, 2))}};
  });
  // The 3 s limit leaves room for the second send, which this responder answers.
  EXPECT_EQ(lookup(server, "2.0.0.127.bl.test", 3s), "Address: 127.0.0.2");
  ASSERT_EQ(server.queries().size(), 2u);
  EXPECT_EQ(server.queries()[0], server.queries()[1]) << "the same datagram, identifier included";

  UdpResponder silent(io, [](const Bytes&, const auto&) { return std::vector<Datagram>{}; });
  // With no reply at all, the lookup ends at the limit with an empty answer after one further
  // send.
  EXPECT_EQ(lookup(silent, "3.0.0.127.bl.test", 3s), "");
  EXPECT_EQ(silent.queries().size(), 2u) << "once more, not again and again";
}

// Lookups one after another share a socket, until it has served kQueriesPerSocket of
// them. A reply to an earlier lookup reaching the socket later (a second reply to a
// resent query, a reply past the time limit) is not taken for the next lookup's.
TEST_F(DnsTransport, ASocketServesLookupsOneAfterAnotherAndIgnoresOldReplies) {
  // The last query seen, so that each new query is preceded by a stale reply to the one before it,
  // carrying the old identifier and 127.0.0.66.
  std::optional<Bytes> previous;
  UdpResponder server(io, [&](const Bytes& q, const auto&) {
    std::vector<Datagram> replies;
    const auto identifier = [](const Bytes& query) { return query[0] << 8 | query[1]; };
    // Skipped when the identifier repeats, since a stale reply with the current identifier could
    // not be told from a valid one.
    if (previous && identifier(*previous) != identifier(q)) replies.push_back({replyTo(*previous, 0, 1, aRecord(127, 0, 0, 66))});
    replies.push_back({replyTo(q, 0, 1, aRecord(127, 0, 0, 2))});
    previous = q;
    return replies;
  });
  // n runs from 0 to kQueriesPerSocket inclusive, one lookup more than a socket serves, so the
  // last one must go out from another socket.
  for (int n = 0; n <= net::kQueriesPerSocket; ++n) {
    // The same question each time: only the identifier tells the replies apart.
    ASSERT_EQ(lookup(server, "2.0.0.127.bl.test"), "Address: 127.0.0.2") << "lookup " << n;
  }
  const auto& senders = server.senders();
  std::set<std::uint16_t> identifiers;
  for (const auto& query : server.queries()) identifiers.insert(static_cast<std::uint16_t>(query[0] << 8 | query[1]));
  // Only more than half the query count is required, so a few repeated identifiers do not fail the
  // test.
  EXPECT_GT(identifiers.size(), senders.size() / 2) << "a new identifier for each query";
  // Queries 0 to kQueriesPerSocket - 1 all share the first socket's port.
  for (int n = 1; n < net::kQueriesPerSocket; ++n) EXPECT_EQ(senders[n].port(), senders[0].port()) << "query " << n;
  EXPECT_NE(senders.back().port(), senders[0].port()) << "a fresh socket once the first has served its share";
}

TEST_F(DnsTransport, UnusableServerAnswersAtOnce) {
  // An empty address and port 0 each end the lookup at once with the same error text, which leaves
  // the client in the error state.
  EXPECT_EQ(lookupAt("", 53, "x.bl.test"), "ERROR: 0Invalid DNS server");
  EXPECT_EQ(lookupAt("127.0.0.1", 0, "x.bl.test"), "ERROR: 0Invalid DNS server");
  EXPECT_EQ(client.stateCode(), activity::kError);
}

TEST_F(DnsTransport, LookupsInFlightTogetherGetTheirOwnAnswers) {
  // The server holds every query until all are in, then answers them in reverse order,
  // each reply sent first to the wrong lookup's socket and then to the right one.
  constexpr std::size_t kLookups = 40;
  // Each query with the endpoint it came from, in arrival order; no reply is built until all
  // kLookups are held.
  std::vector<std::pair<Bytes, asio::ip::udp::endpoint>> held;
  UdpResponder server(io, [&](const Bytes& q, const asio::ip::udp::endpoint& from) {
    held.push_back({q, from});
    std::vector<Datagram> replies;
    if (held.size() < kLookups) return replies;
    // i counts down from kLookups - 1 to 0, so the replies go out in the reverse of arrival order.
    for (std::size_t i = kLookups; i-- > 0;) {
      const auto& [query, sender] = held[i];
      // Byte 12 is the length of the question's first label and the bytes from 13 are its text:
      // for "7.bl.test" that is 1 and "7", so n is 7 and the reply carries 127.0.0.7.
      const auto n = static_cast<std::uint8_t>(std::stoi(std::string(query.begin() + 13, query.begin() + 13 + query[12])));
      const auto reply = replyTo(query, 0, 1, aRecord(127, 0, 0, n));
      // Sends the reply first to the sender of the next held query, with the last one wrapping
      // round to held[0]; that socket's own lookup must not take it.
      replies.push_back({reply, false, held[(i + 1) % kLookups].second});
      replies.push_back({reply, false, sender});
    }
    return replies;
  });
  std::map<int, std::string> answers;
  for (int n = 1; n <= static_cast<int>(kLookups); ++n) {
    // Each callback captures its own n, so answers maps each lookup's number to the text it got.
    client.lookup("127.0.0.1", server.port(), std::to_string(n) + ".bl.test", 5s,
                  [&answers, n](const dns::Answer& result) { answers[n] = dns::answerRowText(result); });
  }
  io.restart();
  while (answers.size() < kLookups && io.run_one_for(5s)) {
  }
  ASSERT_EQ(answers.size(), kLookups);
  for (const auto& [n, answer] : answers) EXPECT_EQ(answer, "Address: 127.0.0." + std::to_string(n));

  std::set<std::uint16_t> ports, identifiers;
  for (const auto& [query, sender] : held) {
    ports.insert(sender.port());
    identifiers.insert(static_cast<std::uint16_t>(query[0] << 8 | query[1]));
  }
  // 40 distinct source ports show that lookups in flight together do not share a socket.
  EXPECT_EQ(ports.size(), kLookups) << "each query from its own socket";
  EXPECT_GT(identifiers.size(), kLookups / 2) << "identifiers vary";
}

}  // namespace
}  // namespace vorna::testing
