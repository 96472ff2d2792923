/*
 * Runs BlocklistService end to end on one io_context against local UDP responders that answer
 * blocklist queries by script, with a manual steady clock so cache lifetimes and set-aside periods
 * can be crossed to the second. Each analysis hands the service a POP3 message and safe senders,
 * then runs the loop until the verdict callback fires; the rows the service reports through its
 * sink, one per lookup in relay-then-list order, are checked alongside the verdict. Besides each
 * relay's lookups, the service checks every list against the loopback address and sets aside a
 * list that lists it, stays silent or refuses.
 */
#include <gtest/gtest.h>

#include "analysis/blocklists.h"
#include "net/blocklist_service.h"
#include "support/blocklist_server.h"
#include "support/fakes.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;
using analysis::Verdict;

const std::string kListed = "192.0.2.66";  // listed by Spamhaus SBL (list 3) only
const std::string kDeadZone = ".korea.services.net";  // lists every address, 127.0.0.1 included

// Names under the dead zone get the default address answer, the reversed name of kListed under its
// one list gets the address shown, and every other name has no such name.
BlocklistAnswer testRule(const std::string& name) {
  if (name.ends_with(kDeadZone)) return {BlocklistAnswer::Kind::Address};
  if (name == "66.2.0.192.sbl.spamhaus.org") return {BlocklistAnswer::Kind::Address, {127, 0, 0, 2}};
  return {BlocklistAnswer::Kind::NameError};
}

// Time that moves only when the test moves it.
class ManualClock final : public clock::SteadyClock {
 public:
  time_point now() const override { return now_; }
  void advance(std::chrono::seconds by) { now_ += by; }

 private:
  time_point now_ = time_point(std::chrono::hours(24 * 100));
};

// How many times the server was asked for a name.
std::size_t asked(const UdpResponder& server, const std::string& name) {
  std::size_t count = 0;
  // Counts exact matches of the question name; a name asked again after a cache expiry counts
  // twice.
  for (const auto& query : server.queries()) count += questionName(query) == name;
  return count;
}

// Builds a POP3 reply: the +OK line, one Received header per relay in the order given, a From and
// a Subject, the body and the closing dot line.
std::string message(const std::vector<std::string>& relays, const std::string& body = "hello") {
  std::string text = "+OK\r\n";
  for (const auto& relay : relays) text += "Received: from relay [" + relay + "]\r\n";
  return text + "From: <someone@example.org>\r\nSubject: test\r\n\r\n" + body + "\r\n.\r\n";
}

class BlocklistCheck : public ::testing::Test {
 protected:
  void SetUp() override { service.setServer("127.0.0.1", server.port()); }

  Verdict analyse(const std::string& text, const std::vector<std::string>& safe = {}) {
    return analyseWith(service, text, safe);
  }
  // io.restart is needed because a previous run that ran out of work leaves the context stopped;
  // the loop runs one handler at a time until the verdict is set or ten seconds pass with nothing
  // to run, and a missing verdict reads as spam so the caller's comparison fails as well.
  Verdict analyseWith(net::BlocklistService& analyser, const std::string& text, const std::vector<std::string>& safe = {}) {
    std::optional<Verdict> verdict;
    analyser.analyse(text, safe, [&](const Verdict& v) { verdict = v; });
    io.restart();
    while (!verdict && io.run_one_for(10s)) {
    }
    EXPECT_TRUE(verdict) << "no verdict";
    return verdict.value_or(Verdict{true, "(none)"});
  }

  // Declared in construction order: the DNS client needs io, and the service needs io, the client,
  // the sink and the clock, so none may move above what it uses.
  asio::io_context io;
  RecordingDialogs dialogs;
  net::DnsClient dns{io, dialogs};
  std::vector<analysis::BlocklistRow> rows;
  net::BlocklistService::RowSink sink = [this](const analysis::BlocklistRow& row) { rows.push_back(row); };
  ManualClock clock;
  net::BlocklistService service{io, dns, sink, clock};
  UdpResponder server{io, blocklistScript(testRule)};
};

TEST_F(BlocklistCheck, ListedAddressStopsTheCheckWithItsRows) {
  // Worked through: the first relay counts nowhere, so all 16 lists answer for it; kListed is
  // found at the third list and the check stops, giving 16 + 3 rows and never asking about the
  // third relay. Row 11 is the dead zone answering for the first relay, reported but set aside.
  EXPECT_EQ(analyse(message({"198.51.100.1", kListed, "198.51.100.2"}, "viagra")), (Verdict{true, "SpamList " + kListed}));
  ASSERT_EQ(rows.size(), 16u + 3u) << "all lists of the first address, three of the second";
  EXPECT_EQ(rows[0], (analysis::BlocklistRow{"1.100.51.198.l1.spews.dnsbl.sorbs.net", "Name Error"}));
  EXPECT_EQ(rows[11].QueryName, "1.100.51.198.korea.services.net");
  EXPECT_EQ(rows[11].QueryAnswer, "Address: 127.0.0.2 (list set aside: it lists 127.0.0.1)");
  EXPECT_EQ(rows[18],
            (analysis::BlocklistRow{"66.2.0.192.sbl.spamhaus.org", "Address: 127.0.0.2 (listed by sbl.spamhaus.org)"}));
}

TEST_F(BlocklistCheck, DeadListDoesNotMakeEveryMessageSpam) {
  // The dead zone answers for this relay too, but set aside it does not make the message spam; one
  // relay gives 16 rows.
  EXPECT_EQ(analyse(message({"198.51.100.1"})), Verdict{});
  EXPECT_EQ(rows.size(), 16u);
}

TEST_F(BlocklistCheck, AfterTheAddressesTheContentRulesDecide) {
  // No relay counts, so the body decides; the charset rule wins over the keyword in the same body,
  // and each reason is padded to ten characters.
  EXPECT_EQ(analyse(message({"198.51.100.1"}, "charset=koi8-r viagra")), (Verdict{true, "CharSet   "}));
  EXPECT_EQ(analyse(message({}, "Undelivered")), (Verdict{true, "KeyWord   "}));
}

TEST_F(BlocklistCheck, SafeSenderAndMissingSubjectNeedNoLookup) {
  // A safe sender, and a message with no Subject, get their verdict before any lookup, even with a
  // listed relay.
  EXPECT_EQ(analyse(message({kListed}), {"someone@example.org"}), Verdict{});
  EXPECT_EQ(analyse("+OK\r\nReceived: [192.0.2.66]\r\n\r\n.\r\n"), (Verdict{true, "Only Head "}));
  EXPECT_EQ(service.lookupsSent(), 0u);
  EXPECT_TRUE(rows.empty());
}

TEST_F(BlocklistCheck, RepeatedRelaysAreAnsweredFromTheCache) {
  // Worked through: the first message sends 16 relay lookups and 16 loopback checks; the second is
  // answered wholly from the cache and skips the dead zone, so 15 rows remain and row 11 is the
  // list that followed it.
  analyse(message({"198.51.100.1"}));
  const auto sent = service.lookupsSent();
  EXPECT_EQ(sent, 16u + 16u) << "the message's lookups and the guard's";
  rows.clear();
  EXPECT_EQ(analyse(message({"198.51.100.1"})), Verdict{});
  EXPECT_EQ(service.lookupsSent(), sent);
  ASSERT_EQ(rows.size(), 15u) << "the list that lists everything is set aside: not asked, no row";
  EXPECT_EQ(rows[0].QueryAnswer, "Name Error (cached)");
  EXPECT_EQ(rows[11].QueryName, "1.100.51.198.bl.spamcop.net");
}

TEST_F(BlocklistCheck, TwoMessagesAtOnceGetTheirOwnVerdicts) {
  std::optional<Verdict> first, second;
  // Both analyses are in progress together before the loop runs; each callback must still get the
  // verdict of its own message.
  service.analyse(message({kListed}), {}, [&](const Verdict& v) { first = v; });
  service.analyse(message({"198.51.100.9"}, "debt"), {}, [&](const Verdict& v) { second = v; });
  while (!(first && second) && io.run_one_for(10s)) {
  }
  EXPECT_EQ(first, (Verdict{true, "SpamList " + kListed}));
  EXPECT_EQ(second, (Verdict{true, "KeyWord   "}));
}

TEST_F(BlocklistCheck, NoDnsServerStillGivesAVerdict) {
  // An empty server address makes every lookup fail with the error text shown, one row each for 2
  // relays x 16 lists, and the content rules still decide.
  service.setServer("", 53);
  EXPECT_EQ(analyse(message({"198.51.100.1", "198.51.100.2"}, "debt")), (Verdict{true, "KeyWord   "}));
  ASSERT_EQ(rows.size(), 32u);
  EXPECT_EQ(rows[31].QueryAnswer, "ERROR: 0Invalid DNS server");
}

TEST_F(BlocklistCheck, AnswersAreKeptAsLongAsTheirKindAllows) {
  const std::string watched = "1.100.51.198.l1.spews.dnsbl.sorbs.net";  // the first list of the relay
  using Reply = std::function<Bytes(const Bytes& query)>;
  // A listing reply carries one A record whose name is a compression pointer to offset 12, where
  // the question name starts after the 12-byte DNS header, with the given time to live.
  const auto listing = [](std::uint32_t ttl) -> Reply {
    return [ttl](const Bytes& q) { return replyTo(q, 0, 1, Packet().pointer(12).record(1, {127, 0, 0, 2}, ttl)); };
  };
  const auto code = [](std::uint8_t rcode) -> Reply { return [rcode](const Bytes& q) { return replyTo(q, rcode); }; };
  const std::string listedBy = " (listed by l1.spews.dnsbl.sorbs.net)";
  struct Case {
    const char* name;
    Reply reply;
    std::string answer;
    std::chrono::seconds kept;  // zero: asked again at once
    std::string mark = {};      // what the row says after the answer (and "(cached)")
  };
  const Case cases[] = {
      {"listing: its time to live", listing(600), "Address: 127.0.0.2", 600s, listedBy},
      {"listing: a day at most", listing(7 * 86400), "Address: 127.0.0.2", 86400s, listedBy},
      {"listing without a time to live", listing(0), "Address: 127.0.0.2", 0s, listedBy},
      {"no such name: five minutes", code(3), "Name Error", 300s},
      {"no address record: five minutes", code(0), "Record Unavailable", 300s},
      {"server failure: not kept", code(2), "Server Failure", 0s},
  };
  // Worked from the cases: a listing is kept for its time to live up to a day and not at all
  // without one, a missing name or record for five minutes, a server failure not at all. Each kept
  // case asks once, again one second before the limit from the cache, and at the limit from the
  // server, the second time it is asked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the watched name gets the case's reply; every other name has no such name, so the rest
    // of the check is the same in every case.
    UdpResponder caseServer{io, [&](const Bytes& q, const auto&) {
                              return std::vector<Datagram>{{questionName(q) == watched ? c.reply(q) : replyTo(q, 3)}};
                            }};
    // A fresh service per case starts with an empty cache, while the shared clock keeps the time
    // already advanced.
    net::BlocklistService fresh{io, dns, sink, clock};
    fresh.setServer("127.0.0.1", caseServer.port());
    const auto firstRow = [&] {
      rows.clear();
      analyseWith(fresh, message({"198.51.100.1"}));
      return rows.empty() ? std::string("(no row)") : rows[0].QueryAnswer;
    };
    EXPECT_EQ(firstRow(), c.answer + c.mark);
    if (c.kept.count() > 0) {
      clock.advance(c.kept - 1s);
      EXPECT_EQ(firstRow(), c.answer + " (cached)" + c.mark);
      EXPECT_EQ(asked(caseServer, watched), 1u);
      clock.advance(1s);
    }
    EXPECT_EQ(firstRow(), c.answer + c.mark);
    EXPECT_EQ(asked(caseServer, watched), 2u);
  }
}

TEST_F(BlocklistCheck, EveryListIsCheckedBeforeItIsTrustedAndAgainEveryHour) {
  const std::string koreaGuard = analysis::guardQueryName(11);
  bool dead = false;
  UdpResponder guarded{io, blocklistScript([&](const std::string& name) {
                         const bool listed = name == "1.100.51.198.korea.services.net" || (dead && name == koreaGuard);
                         return BlocklistAnswer{listed ? BlocklistAnswer::Kind::Address : BlocklistAnswer::Kind::NameError};
                       })};
  service.setServer("127.0.0.1", guarded.port());
  // The unlisted relay comes first, so every list's answer is needed.
  const auto relays = message({"198.51.100.2", "198.51.100.1"});
  const Verdict spam{true, "SpamList 198.51.100.1"};
  const auto everyGuardAsked = [&](std::size_t times) {
    for (std::size_t list = 0; list < analysis::kBlocklistCount; ++list) {
      EXPECT_EQ(asked(guarded, analysis::guardQueryName(list)), times) << "list " << list;
    }
  };

  // Worked through: the first analysis asks each list's loopback check once, all pass, and the
  // relay listed only by the dead zone makes the message spam.
  EXPECT_EQ(analyse(relays), spam);
  everyGuardAsked(1);

  dead = true;  // from now on the list lists every address
  // 3599 s later no check is an hour old, so none is repeated and the list still counts though it
  // now lists the loopback address.
  clock.advance(3599s);
  EXPECT_EQ(analyse(relays), spam) << "trusted until its hour is over";
  everyGuardAsked(1);

  // At the full hour every check is asked again, the list is set aside and the message passes; the
  // relay's own answer comes from the cache, so its row at 16 + 11, the second relay's, carries
  // both marks.
  clock.advance(1s);
  rows.clear();
  EXPECT_EQ(analyse(relays), Verdict{});
  everyGuardAsked(2);
  ASSERT_EQ(rows.size(), 32u);
  EXPECT_EQ(rows[16 + 11].QueryAnswer, "Address: 127.0.0.2 (cached) (list set aside: it lists 127.0.0.1)");

  dead = false;
  clock.advance(3600s);
  EXPECT_EQ(analyse(relays), spam) << "trusted again after the next check";
  everyGuardAsked(3);
}

// Zones of the user's own: a list that refuses queries through this resolver
// (127.255.255.254), a list of its own that lists one address with 127.0.1.2 (no listing
// for a built-in zone's "127.0.0" test), and a keyed zone.
class UsersZones : public BlocklistCheck {
 protected:
  // The user's three zones replace the built-in lists here, so each relay has three lookups.
  void SetUp() override {
    service.setServer("127.0.0.1", zones.port());
    service.setZones({"refusing.test", "own.test", "k3yabcdefghij0123456789.dq.test"});
    service.setZoneNotices([this](const analysis::ZoneSetAside& notice) { notices.push_back(notice); });
  }
  std::size_t askedOf(const std::string& zone) const {
    std::size_t count = 0;
    for (const auto& query : zones.queries()) count += questionName(query).ends_with("." + zone);
    return count;
  }

  std::vector<analysis::ZoneSetAside> notices;
  UdpResponder zones{io, blocklistScript([](const std::string& name) {
                       if (name.ends_with(".refusing.test")) return BlocklistAnswer{BlocklistAnswer::Kind::Address, {127, 255, 255, 254}};
                       if (name == "77.2.0.192.own.test") return BlocklistAnswer{BlocklistAnswer::Kind::Address, {127, 0, 1, 2}};
                       if (name == "88.2.0.192.k3yabcdefghij0123456789.dq.test") return BlocklistAnswer{BlocklistAnswer::Kind::Address};
                       return BlocklistAnswer{BlocklistAnswer::Kind::NameError};
                     }, 86400)};
};

TEST_F(UsersZones, ARefusingZoneNeverListsAndIsNotAskedAgainWithinTheHour) {
  // Worked through: one relay gives one row per zone; the refusal shows as a plain address row
  // with no listing, produces one notice, and marks zone 0 Refusing while zone 1 still answers.
  EXPECT_EQ(analyse(message({"198.51.100.1"})), Verdict{});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (analysis::BlocklistRow{"1.100.51.198.refusing.test", "Address: 127.255.255.254"}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].health.zone, "refusing.test");
  EXPECT_EQ(notices[0].health.state, analysis::ZoneState::Refusing);
  EXPECT_EQ(notices[0].health.refusal, (dns::Ipv4{{127, 255, 255, 254}}));
  EXPECT_EQ(service.health().zones[0].state, analysis::ZoneState::Refusing);
  EXPECT_EQ(service.health().zones[1].state, analysis::ZoneState::Answering);
  const auto askedFirst = askedOf("refusing.test");

  // Within the hour the refusing zone is not asked, so a new relay gives two rows, the first for
  // the second zone.
  clock.advance(3599s);
  rows.clear();
  EXPECT_EQ(analyse(message({"198.51.100.2"})), Verdict{});
  EXPECT_EQ(askedOf("refusing.test"), askedFirst) << "set aside for the hour";
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].QueryName, "2.100.51.198.own.test");

  clock.advance(1s);
  const auto guardAsked = asked(zones, "1.0.0.127.refusing.test");
  EXPECT_EQ(analyse(message({"198.51.100.3"})), Verdict{});
  EXPECT_GT(askedOf("refusing.test"), askedFirst) << "asked again after the hour";
  EXPECT_EQ(asked(zones, "1.0.0.127.refusing.test"), guardAsked + 1) << "a refusal is not kept as an answer";
  EXPECT_EQ(notices.size(), 1u) << "refusing as before: told once";
}

TEST_F(UsersZones, AZoneOfTheUsersListsAsABuiltInOne) {
  struct Case {
    std::string relay;
    std::string zone;
    std::string row;
  };
  const Case cases[] = {
      {"192.0.2.77", "own.test", "Address: 127.0.1.2 (listed by own.test)"},
      {"192.0.2.88", "k3yabcdefghij0123456789.dq.test", "Address: 127.0.0.2 (listed by k3yabcdefghij0123456789.dq.test)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    rows.clear();
    EXPECT_EQ(analyse(message({"198.51.100.5", c.relay})), (Verdict{true, "SpamList " + c.relay}));
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.back().QueryAnswer, c.row);
  }
  // Worked for zone 1: the first message asks it for both relays, one listing; the second finds
  // the first relay in the cache and asks only for the new one, three answers in all.
  EXPECT_EQ(service.health().zones[1].listed, 1u);
  EXPECT_EQ(service.health().zones[1].answered, 3u) << "198.51.100.5 the second time came from the cache";
}

TEST_F(BlocklistCheck, ZonesChangeFromTheNextMessage) {
  // Zone changes apply to the next analysis: one zone gives one row, no zones give no lookups, and
  // the built-in set gives three rows, stopping at the third list, which lists kListed.
  service.setZones({"sbl.spamhaus.org"});
  EXPECT_EQ(analyse(message({kListed})), (Verdict{true, "SpamList " + kListed}));
  ASSERT_EQ(rows.size(), 1u);
  service.setZones({});
  rows.clear();
  EXPECT_EQ(analyse(message({kListed}, "debt")), (Verdict{true, "KeyWord   "})) << "no zone: the content rules decide";
  EXPECT_TRUE(rows.empty());
  service.setZones(analysis::builtInZones());
  EXPECT_EQ(analyse(message({kListed})), (Verdict{true, "SpamList " + kListed}));
  EXPECT_EQ(rows.size(), 3u);
}

// More lookups (20 addresses x 16 lists) than the window holds.
std::vector<std::string> twentyRelays() {
  std::vector<std::string> relays;
  for (int i = 1; i <= 20; ++i) relays.push_back("198.51.100." + std::to_string(i));
  return relays;
}

TEST_F(BlocklistCheck, AtMostTheWindowOfLookupsIsInFlight) {
  // A slow server: room in the window comes as its answers do.
  UdpResponder slow{io, blocklistScript([](const std::string&) { return BlocklistAnswer{}; }), 50ms};
  service.setServer("127.0.0.1", slow.port());
  std::optional<Verdict> verdict;
  // analyse sends up to the window before returning, so exactly kLookupWindow are out before the
  // loop runs; the final count adds the 16 loopback checks to every relay lookup.
  service.analyse(message(twentyRelays()), {}, [&](const Verdict& v) { verdict = v; });
  EXPECT_EQ(service.lookupsSent(), net::kLookupWindow) << "the rest wait for room";
  while (!verdict && io.run_one_for(10s)) {
  }
  EXPECT_EQ(verdict, Verdict{});
  EXPECT_EQ(rows.size(), 20u * 16u);
  EXPECT_EQ(service.lookupsSent(), 20u * 16u + 16u) << "each waiting lookup is sent once there is room";
}

// A server that never answers: the lookups in the window run out of time, which sets
// their lists aside, and the lookups still waiting for room are then not sent: the
// verdict comes after one time limit, not after one for each window's worth.
TEST_F(BlocklistCheck, LookupsOfAListSetAsideWhileTheyWaitAreNotSent) {
  // With nothing answering, the first window's lookups all run out at the 300 ms limit; their
  // lists are set aside, the rest are never sent yet still give rows, and the next message sends
  // nothing.
  UdpResponder silent{io, blocklistScript([](const std::string&) { return BlocklistAnswer{BlocklistAnswer::Kind::Silence}; })};
  service.setServer("127.0.0.1", silent.port());
  service.setTimeLimit(300ms);
  std::optional<Verdict> verdict;
  service.analyse(message(twentyRelays()), {}, [&](const Verdict& v) { verdict = v; });
  while (!verdict && io.run_one_for(10s)) {
  }
  EXPECT_EQ(verdict, Verdict{});
  EXPECT_EQ(service.lookupsSent(), net::kLookupWindow) << "no second window to wait for";
  ASSERT_EQ(rows.size(), 20u * 16u) << "every lookup still has its row";
  EXPECT_EQ(rows.back().QueryAnswer, rows.front().QueryAnswer) << "a lookup not sent reads as the silence it would have met";
  EXPECT_EQ(analyse(message({"198.51.100.99"})), Verdict{});
  EXPECT_EQ(service.lookupsSent(), net::kLookupWindow) << "the lists stay set aside for the next message";
}

// One list (SORBS aggregate) never answers; the others do at once.
// A silent list is set aside for ten minutes: at once when even its 127.0.0.1 check goes
// unanswered, else after three lookups without an answer in a row. Set aside, it has no
// rows; that it was set aside is told once, not at every message.
TEST(BlocklistCheckSilence, ASilentListIsSetAsideAndAskedAgainLater) {
  const std::string sorbs = "dnsbl.sorbs.net";
  struct Case {
    const char* name;
    bool answersItsCheck;
    int messagesAsked;  // messages that still ask the list before it is set aside
  };
  // Traced from the two cases: when the list's loopback check is also silent, it is set aside
  // after the first message; when only relay lookups go unanswered, it takes three messages, one
  // silent lookup each.
  for (const Case& c : {Case{"silent for everything", false, 1}, Case{"silent for the relays only", true, 3}}) {
    SCOPED_TRACE(c.name);
    asio::io_context io;
    RecordingDialogs dialogs;
    net::DnsClient dns{io, dialogs};
    std::vector<analysis::BlocklistRow> rows;
    ManualClock clock;
    // The fixed wall clock gives the notice its time, and the pause ends ten minutes after it.
    FixedClock wall({2026, 3, 14, 9, 55, 0, 6});
    net::BlocklistService service{io, dns, [&](const analysis::BlocklistRow& row) { rows.push_back(row); }, clock, wall};
    std::vector<analysis::ZoneSetAside> notices;
    service.setZoneNotices([&](const analysis::ZoneSetAside& notice) { notices.push_back(notice); });
    UdpResponder server{io, blocklistScript([&](const std::string& name) {
                          // The aggregate zone shares its suffix with a sub-zone that keeps
                          // answering, which is left out here.
                          const bool list = name.ends_with("." + sorbs) && !name.ends_with(".spews." + sorbs);
                          const bool check = name.starts_with("1.0.0.127.");
                          if (list && !(check && c.answersItsCheck)) return BlocklistAnswer{BlocklistAnswer::Kind::Silence};
                          return BlocklistAnswer{};
                        })};
    service.setServer("127.0.0.1", server.port());
    service.setTimeLimit(300ms);
    auto analyse = [&](const std::string& relay) {
      std::optional<Verdict> verdict;
      service.analyse(message({relay}), {}, [&](const Verdict& v) { verdict = v; });
      io.restart();
      while (!verdict && io.run_one_for(10s)) {
      }
      ASSERT_TRUE(verdict);
      EXPECT_FALSE(verdict->spam);
    };
    auto sorbsQueries = [&] {
      std::size_t count = 0;
      for (const auto& query : server.queries()) {
        const auto name = questionName(query);
        count += name.ends_with("." + sorbs) && !name.ends_with(".spews." + sorbs);
      }
      return count;
    };
    for (int n = 1; n <= c.messagesAsked; ++n) analyse("198.51.100." + std::to_string(n));
    const auto askedBefore = sorbsQueries();
    rows.clear();
    analyse("198.51.100.9");
    EXPECT_EQ(sorbsQueries(), askedBefore) << "set aside: not asked";
    // Set aside, the silent list gives no row, leaving 15 of the 16.
    ASSERT_EQ(rows.size(), 15u);
    for (const auto& row : rows) EXPECT_FALSE(row.QueryName.ends_with(".dnsbl.sorbs.net") && !row.QueryName.ends_with("spews.dnsbl.sorbs.net")) << row.QueryName;
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].health.zone, sorbs);
    EXPECT_EQ(notices[0].health.state, analysis::ZoneState::Silent);
    EXPECT_EQ(notices[0].health.asideUntil, (clock::LocalTime{2026, 3, 14, 10, 5, 0, 6}));
    EXPECT_EQ(notices[0].at, (clock::LocalTime{2026, 3, 14, 9, 55, 0, 6}));
    const auto health = service.health();
    // Index 9 is the silent list; index 2 answers once per message, so it counts each earlier
    // message plus the one just analysed.
    EXPECT_EQ(health.zones[9].state, analysis::ZoneState::Silent);
    EXPECT_EQ(health.zones[2].state, analysis::ZoneState::Answering);
    EXPECT_EQ(health.zones[2].answered, static_cast<std::uint64_t>(c.messagesAsked + 1));
    clock.advance(std::chrono::minutes(10));
    analyse("198.51.100.10");
    EXPECT_GT(sorbsQueries(), askedBefore) << "asked again after the pause";
    EXPECT_EQ(notices.size(), 1u) << "still silent: not told again";
  }
}

TEST(BlocklistCheckSilence, SilentServerCostsOneTimeLimitNotOnePerLookup) {
  asio::io_context io;
  RecordingDialogs dialogs;
  net::DnsClient dns{io, dialogs};
  std::vector<analysis::BlocklistRow> rows;
  net::BlocklistService service{io, dns, [&](const analysis::BlocklistRow& row) { rows.push_back(row); }};
  UdpResponder silent{io, blocklistScript([](const std::string&) { return BlocklistAnswer{BlocklistAnswer::Kind::Silence}; })};
  service.setServer("127.0.0.1", silent.port());
  service.setTimeLimit(300ms);
  std::optional<Verdict> verdict;
  service.analyse(message({"198.51.100.1", "198.51.100.2", "198.51.100.3"}), {},
                         [&](const Verdict& v) { verdict = v; });
  // Each lookup's time limit starts when it is sent: all sent at once, all end together.
  EXPECT_EQ(service.lookupsSent(), 3u * 16u + 16u) << "every lookup and every guard sent before any answer";
  while (!verdict && io.run_one_for(10s)) {
  }
  EXPECT_EQ(verdict, Verdict{});
  // 3 relays x 16 lists give 48 rows, each with an empty answer, and nothing is sent again after
  // the silence.
  ASSERT_EQ(rows.size(), 48u);
  for (const auto& row : rows) EXPECT_EQ(row.QueryAnswer, "") << row.QueryName;
  EXPECT_EQ(service.lookupsSent(), 3u * 16u + 16u) << "silence is not asked again";
}

}  // namespace
}  // namespace vorna::testing
