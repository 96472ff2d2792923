#include <gtest/gtest.h>

#include <cstdlib>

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

  Analysed analyse(const std::string& relays) {
    const std::string text = "+OK\r\nReceived: from relay " + relays + "\r\nFrom: <a@example.org>\r\nSubject: x\r\n\r\nhi\r\n.\r\n";
    std::optional<Verdict> verdict;
    const auto before = service.lookupsSent();
    service.analyse(text, {}, [&](const Verdict& v) { verdict = v; });
    const auto sentAtOnce = service.lookupsSent() - before;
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
  net::BlocklistService service{io, dns, [this](const analysis::BlocklistRow& row) { rows.push_back(row); }};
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
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[0].QueryAnswer, "Name Error (cached)");

  // With a time limit this test never reaches, the verdict can only come from the
  // listing, while the silent list's lookups are still waiting.
  service.setTimeLimit(120s);
  rows.clear();
  EXPECT_EQ(analyse("[192.0.2.66] and [198.51.100.7]").verdict, (Verdict{true, "SpamList 192.0.2.66"}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], (analysis::BlocklistRow{"66.2.0.192.sbl.spamhaus.org", "Address: 127.0.0.2"}));
}

}  // namespace
}  // namespace vorna::testing
