#include <gtest/gtest.h>

#include <cstdlib>

#include "analysis/zone_health.h"
#include "net/blocklist_service.h"
#include "support/fakes.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;
using analysis::Verdict;

// dnsmasq serving the 16 blocklist zones on loopback, started by CTest for this test
// (tests/dns/dnsmasq_fixture.sh): 192.0.2.66 listed by Spamhaus SBL, every address by
// the Korean list, silence from AHBL.
class RealBlocklists : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* port = std::getenv("VORNA_TEST_DNS_PORT");
    ASSERT_NE(port, nullptr) << "VORNA_TEST_DNS_PORT is not set";
    service.setServer("127.0.0.1", static_cast<std::uint16_t>(std::atoi(port)));
    service.setTimeLimit(kLimit);
  }

  struct Analysed {
    Verdict verdict;
    std::size_t sentAtOnce;  // lookups sent before any answer could come back
  };

  Analysed analyse(const std::string& relays) { return analyseWith(service, relays); }
  Analysed analyseWith(net::BlocklistService& analyser, const std::string& relays) {
    const std::string text = "+OK\r\nReceived: from relay " + relays + "\r\nFrom: <a@example.org>\r\nSubject: x\r\n\r\nhi\r\n.\r\n";
    std::optional<Verdict> verdict;
    const auto before = analyser.lookupsSent();
    analyser.analyse(text, {}, [&](const Verdict& v) { verdict = v; });
    const auto sentAtOnce = analyser.lookupsSent() - before;
    io.restart();
    while (!verdict && io.run_one_for(10s)) {
    }
    EXPECT_TRUE(verdict) << "no verdict";
    return {verdict.value_or(Verdict{true, "(none)"}), sentAtOnce};
  }

  static constexpr auto kLimit = 1000ms;
  asio::io_context io;
  RecordingDialogs dialogs;
  net::DnsClient dns{io, dialogs};
  std::vector<analysis::BlocklistRow> rows;
  net::BlocklistService::RowSink sink = [this](const analysis::BlocklistRow& row) { rows.push_back(row); };
  net::BlocklistService service{io, dns, sink};
};

// Time that moves only when the test moves it.
class ManualClock final : public clock::SteadyClock {
 public:
  time_point now() const override { return now_; }
  void advance(std::chrono::seconds by) { now_ += by; }

 private:
  time_point now_ = time_point(std::chrono::hours(24 * 100));
};

TEST_F(RealBlocklists, ListedNotListedSilentAndListingEverything) {
  const auto clean = analyse("[198.51.100.7]");
  EXPECT_EQ(clean.verdict, Verdict{});
  // Every time limit starts when its lookup is sent, so all of them end together.
  EXPECT_EQ(clean.sentAtOnce, 16u + 16u) << "the lookups and the lists' guards go out together";
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[2], (analysis::BlocklistRow{"7.100.51.198.sbl.spamhaus.org", "Name Error"}));
  EXPECT_EQ(rows[11].QueryAnswer, "Address: 127.0.0.2 (list set aside: it lists 127.0.0.1)");
  EXPECT_EQ(rows[14], (analysis::BlocklistRow{"7.100.51.198.dnsbl.ahbl.org", ""})) << "silence";

  rows.clear();
  EXPECT_EQ(analyse("[198.51.100.7]").verdict, Verdict{});
  ASSERT_EQ(rows.size(), 14u) << "the list that lists everything and the silent one are set aside, without rows";
  EXPECT_EQ(rows[0].QueryAnswer, "Name Error (cached)");
  EXPECT_EQ(rows[11].QueryName, "7.100.51.198.bl.spamcop.net");

  // With a time limit this test never reaches, the verdict can only come from the
  // listing, while the silent list's lookups are still waiting.
  service.setTimeLimit(120s);
  rows.clear();
  EXPECT_EQ(analyse("[192.0.2.66] and [198.51.100.7]").verdict, (Verdict{true, "SpamList 192.0.2.66"}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], (analysis::BlocklistRow{"66.2.0.192.sbl.spamhaus.org", "Address: 127.0.0.2 (listed by sbl.spamhaus.org)"}));
}

// Zones of the user's own in front of dnsmasq: refusing.test answers every query with
// 127.255.255.254 (as a list does for a public resolver), own.test lists 192.0.2.77 with
// 127.0.1.2 and the keyed zone k3yabc.dq.test with 127.0.0.4.
TEST_F(RealBlocklists, ARefusingZoneAndZonesOfTheUsersOwn) {
  ManualClock clock;
  net::BlocklistService own{io, dns, sink, clock};
  own.setServer("127.0.0.1", static_cast<std::uint16_t>(std::atoi(std::getenv("VORNA_TEST_DNS_PORT"))));
  own.setTimeLimit(kLimit);
  std::vector<analysis::ZoneSetAside> notices;
  own.setZoneNotices([&](const analysis::ZoneSetAside& notice) { notices.push_back(notice); });
  own.setZones({"refusing.test", "own.test", "k3yabc.dq.test"});

  EXPECT_EQ(analyseWith(own, "[198.51.100.7]").verdict, Verdict{}) << "a refusal never lists";
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (analysis::BlocklistRow{"7.100.51.198.refusing.test", "Address: 127.255.255.254"}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].health.zone, "refusing.test");
  EXPECT_EQ(notices[0].health.state, analysis::ZoneState::Refusing);
  EXPECT_EQ(notices[0].health.refusal, (dns::Ipv4{{127, 255, 255, 254}}));

  clock.advance(3599s);
  rows.clear();
  const auto listed = analyseWith(own, "[192.0.2.77]");
  EXPECT_EQ(listed.verdict, (Verdict{true, "SpamList 192.0.2.77"})) << "as a built-in zone tags";
  EXPECT_EQ(listed.sentAtOnce, 2u) << "refusing.test is not asked within the hour";
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (analysis::BlocklistRow{"77.2.0.192.own.test", "Address: 127.0.1.2 (listed by own.test)"}));

  own.setZones({"k3yabc.dq.test"});
  rows.clear();
  EXPECT_EQ(analyseWith(own, "[192.0.2.77]").verdict, (Verdict{true, "SpamList 192.0.2.77"}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].QueryAnswer, "Address: 127.0.0.4 (listed by k3yabc.dq.test)");
  const auto health = own.health();
  ASSERT_EQ(health.zones.size(), 1u);
  EXPECT_EQ(health.zones[0].state, analysis::ZoneState::Answering);
  EXPECT_EQ(notices.size(), 1u);
}

}  // namespace
}  // namespace vorna::testing
