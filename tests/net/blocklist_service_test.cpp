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

BlocklistAnswer testRule(const std::string& name) {
  if (name.ends_with(kDeadZone)) return {BlocklistAnswer::Kind::Address};
  if (name == "66.2.0.192.sbl.spamhaus.org") return {BlocklistAnswer::Kind::Address, {127, 0, 0, 2}};
  return {BlocklistAnswer::Kind::NameError};
}

std::string message(const std::vector<std::string>& relays, const std::string& body = "hello") {
  std::string text = "+OK\r\n";
  for (const auto& relay : relays) text += "Received: from relay [" + relay + "]\r\n";
  return text + "From: <someone@example.org>\r\nSubject: test\r\n\r\n" + body + "\r\n.\r\n";
}

class BlocklistCheck : public ::testing::Test {
 protected:
  void SetUp() override { service.setServer("127.0.0.1", server.port()); }

  Verdict analyse(const std::string& text, const std::vector<std::string>& safe = {}) {
    std::optional<Verdict> verdict;
    service.Analisi_Header(text, safe, [&](const Verdict& v) { verdict = v; });
    io.restart();
    while (!verdict && io.run_one_for(10s)) {
    }
    EXPECT_TRUE(verdict) << "no verdict";
    return verdict.value_or(Verdict{true, "(none)"});
  }

  asio::io_context io;
  RecordingDialogs dialogs;
  net::DnsClient dns{io, dialogs};
  std::vector<analysis::BlocklistRow> rows;
  net::BlocklistService service{io, dns, [this](const analysis::BlocklistRow& row) { rows.push_back(row); }};
  UdpResponder server{io, blocklistScript(testRule)};
};

TEST_F(BlocklistCheck, ListedAddressStopsTheCheckWithItsRows) {
  EXPECT_EQ(analyse(message({"198.51.100.1", kListed, "198.51.100.2"}, "viagra")), (Verdict{true, "SpamList " + kListed}));
  ASSERT_EQ(rows.size(), 16u + 3u) << "all lists of the first address, three of the second";
  EXPECT_EQ(rows[0], (analysis::BlocklistRow{"1.100.51.198.l1.spews.dnsbl.sorbs.net", "Name Error"}));
  EXPECT_EQ(rows[11].QueryName, "1.100.51.198.korea.services.net");
  EXPECT_EQ(rows[11].QueryAnswer, "Address: 127.0.0.2 (list set aside: it lists 127.0.0.1)");
  EXPECT_EQ(rows[18], (analysis::BlocklistRow{"66.2.0.192.sbl.spamhaus.org", "Address: 127.0.0.2"}));
}

TEST_F(BlocklistCheck, DeadListDoesNotMakeEveryMessageSpam) {
  EXPECT_EQ(analyse(message({"198.51.100.1"})), Verdict{});
  EXPECT_EQ(rows.size(), 16u);
}

TEST_F(BlocklistCheck, AfterTheAddressesTheContentRulesDecide) {
  EXPECT_EQ(analyse(message({"198.51.100.1"}, "charset=koi8-r viagra")), (Verdict{true, "CharSet   "}));
  EXPECT_EQ(analyse(message({}, "Undelivered")), (Verdict{true, "KeyWord   "}));
}

TEST_F(BlocklistCheck, SafeSenderAndMissingSubjectNeedNoLookup) {
  EXPECT_EQ(analyse(message({kListed}), {"someone@example.org"}), Verdict{});
  EXPECT_EQ(analyse("+OK\r\nReceived: [192.0.2.66]\r\n\r\n.\r\n"), (Verdict{true, "Only Head "}));
  EXPECT_EQ(service.lookupsSent(), 0u);
  EXPECT_TRUE(rows.empty());
}

TEST_F(BlocklistCheck, RepeatedRelaysAreAnsweredFromTheCache) {
  analyse(message({"198.51.100.1"}));
  const auto sent = service.lookupsSent();
  EXPECT_EQ(sent, 16u + 16u) << "the message's lookups and the guard's";
  rows.clear();
  EXPECT_EQ(analyse(message({"198.51.100.1"})), Verdict{});
  EXPECT_EQ(service.lookupsSent(), sent);
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[0].QueryAnswer, "Name Error (cached)");
}

TEST_F(BlocklistCheck, TwoMessagesAtOnceGetTheirOwnVerdicts) {
  std::optional<Verdict> first, second;
  service.Analisi_Header(message({kListed}), {}, [&](const Verdict& v) { first = v; });
  service.Analisi_Header(message({"198.51.100.9"}, "debt"), {}, [&](const Verdict& v) { second = v; });
  while (!(first && second) && io.run_one_for(10s)) {
  }
  EXPECT_EQ(first, (Verdict{true, "SpamList " + kListed}));
  EXPECT_EQ(second, (Verdict{true, "KeyWord   "}));
}

TEST_F(BlocklistCheck, NoDnsServerStillGivesAVerdict) {
  service.setServer("", 53);
  EXPECT_EQ(analyse(message({"198.51.100.1", "198.51.100.2"}, "debt")), (Verdict{true, "KeyWord   "}));
  ASSERT_EQ(rows.size(), 32u);
  EXPECT_EQ(rows[31].QueryAnswer, "ERROR: 0Invalid DNS server");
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
  const auto started = std::chrono::steady_clock::now();
  service.Analisi_Header(message({"198.51.100.1", "198.51.100.2", "198.51.100.3"}), {},
                         [&](const Verdict& v) { verdict = v; });
  while (!verdict && io.run_one_for(10s)) {
  }
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(verdict, Verdict{});
  EXPECT_EQ(rows.size(), 48u);
  EXPECT_EQ(rows[0].QueryAnswer, "");
  EXPECT_LT(took, 3 * 300ms) << "the lookups wait together";
}

}  // namespace
}  // namespace vorna::testing
