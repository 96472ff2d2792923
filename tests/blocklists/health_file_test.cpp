/*
 * Checks that healthFileText writes BlocklistHealth as a versioned first line, a "taken" time and
 * one tab-separated line per zone. It also checks that parseHealthFile reads that text back to an
 * equal value and returns nothing for any text that departs from that shape.
 */
#include <gtest/gtest.h>

#include "blocklists/health_file.h"

namespace vorna::testing {
namespace {

using analysis::ZoneState;

TEST(HealthFile, WrittenAndReadBack) {
  analysis::BlocklistHealth health{{2026, 3, 14, 9, 55, 0, 6}, {}};
  // Fields are in column order: zone, state, answered, listed, refusal, aside-until, last answer.
  // An absent value is written as "-".
  health.zones.push_back({"zen.spamhaus.org", ZoneState::Answering, 400, 13, {}, {}, clock::LocalTime{2026, 3, 14, 9, 54, 30, 6}});
  health.zones.push_back({"k3y.dq.test", ZoneState::Refusing, 0, 0, dns::Ipv4{{127, 255, 255, 254}},
                          clock::LocalTime{2026, 3, 14, 10, 55, 0, 6}, clock::LocalTime{2026, 3, 13, 23, 59, 59, 5}});
  health.zones.push_back({"bl.test", ZoneState::NotAsked, 0, 0, {}, {}, {}});
  const auto text = blocklists::healthFileText(health);
  EXPECT_EQ(text,
            "VORNA blocklist health 1\n"
            "taken 2026/03/14-09:55:00\n"
            "zen.spamhaus.org\tanswering\t400\t13\t-\t-\t2026/03/14-09:54:30\n"
            "k3y.dq.test\trefusing\t0\t0\t127.255.255.254\t2026/03/14-10:55:00\t2026/03/13-23:59:59\n"
            "bl.test\tnot-asked\t0\t0\t-\t-\t-\n");
  EXPECT_EQ(blocklists::parseHealthFile(text), health);
}

TEST(HealthFile, AnythingElseIsNoHealth) {
  const std::string head = "VORNA blocklist health 1\ntaken 2026/03/14-09:55:00\n";
  const char* const texts[] = {
      "",
      "VORNA blocklist health 2\ntaken 2026/03/14-09:55:00\n",
      "VORNA blocklist health 1\ntaken 2026/03/14-09:55:00",
      "VORNA blocklist health 1\ntaken 2026/13/14-09:55:00\n",
  };
  for (const auto* text : texts) EXPECT_EQ(blocklists::parseHealthFile(text), std::nullopt) << text;
  // Each line breaks one rule: six fields instead of seven, an unknown state, a negative count, an
  // octet above 255, a time in another format, or an empty zone name.
  const std::string lines[] = {
      "a.test\tanswering\t1\t0\t-\t-\n",
      "a.test\tbusy\t1\t0\t-\t-\t-\n",
      "a.test\tanswering\t-1\t0\t-\t-\t-\n",
      "a.test\trefusing\t0\t0\t127.255.255.256\t-\t-\n",
      "a.test\tsilent\t0\t0\t-\t2026/03/14 10:05\t-\n",
      "\tanswering\t1\t0\t-\t-\t-\n",
  };
  for (const auto& line : lines) EXPECT_EQ(blocklists::parseHealthFile(head + line), std::nullopt) << line;
  EXPECT_TRUE(blocklists::parseHealthFile(head)) << "no zone at all";
}

}  // namespace
}  // namespace vorna::testing
