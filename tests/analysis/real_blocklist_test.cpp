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

  std::pair<Verdict, std::chrono::steady_clock::duration> analyse(const std::string& relays) {
    const std::string text = "+OK\r\nReceived: from relay " + relays + "\r\nFrom: <a@example.org>\r\nSubject: x\r\n\r\nhi\r\n.\r\n";
    std::optional<Verdict> verdict;
    const auto started = std::chrono::steady_clock::now();
    service.Analisi_Header(text, {}, [&](const Verdict& v) { verdict = v; });
    io.restart();
    while (!verdict && io.run_one_for(10s)) {
    }
    EXPECT_TRUE(verdict);
    return {verdict.value_or(Verdict{}), std::chrono::steady_clock::now() - started};
  }

  static constexpr auto kLimit = 1000ms;
  asio::io_context io;
  RecordingDialogs dialogs;
  net::DnsClient dns{io, dialogs};
  std::vector<analysis::BlocklistRow> rows;
  net::BlocklistService service{io, dns, [this](const analysis::BlocklistRow& row) { rows.push_back(row); }};
};

TEST_F(RealBlocklists, ListedNotListedSilentAndListingEverything) {
  const auto [clean, cleanTime] = analyse("[198.51.100.7]");
  EXPECT_EQ(clean, Verdict{});
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[2], (analysis::BlocklistRow{"7.100.51.198.sbl.spamhaus.org", "Name Error"}));
  EXPECT_EQ(rows[11].QueryAnswer, "Address: 127.0.0.2 (list set aside: it lists 127.0.0.1)");
  EXPECT_EQ(rows[14], (analysis::BlocklistRow{"7.100.51.198.dnsbl.ahbl.org", ""})) << "silence";
  EXPECT_LT(cleanTime, 2 * kLimit) << "one time limit for all lookups together";
  std::printf("  clean message, one silent list: %.3f s\n", std::chrono::duration<double>(cleanTime).count());

  rows.clear();
  const auto [listed, listedTime] = analyse("[192.0.2.66] and [198.51.100.7]");
  EXPECT_EQ(listed, (Verdict{true, "SpamList 192.0.2.66"}));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], (analysis::BlocklistRow{"66.2.0.192.sbl.spamhaus.org", "Address: 127.0.0.2"}));
  EXPECT_LT(listedTime, kLimit) << "a listing ends the check without waiting for the silent list";
  std::printf("  listed message: %.3f s\n", std::chrono::duration<double>(listedTime).count());

  rows.clear();
  EXPECT_EQ(analyse("[198.51.100.7]").first, Verdict{});
  ASSERT_EQ(rows.size(), 16u);
  EXPECT_EQ(rows[0].QueryAnswer, "Name Error (cached)");
}

}  // namespace
}  // namespace vorna::testing
