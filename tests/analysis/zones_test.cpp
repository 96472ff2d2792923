/*
 * Checks three things: which typed zone names are accepted, how built-in and custom zones decide
 * that an answer lists an address or is a refusal, and how ZoneHealthBook tracks each zone's
 * state. The HealthBook fixture feeds the book lookups and checks at a steady time now that the
 * test moves forward. It reads health back against the fixed local time wall, so each expected
 * local time is wall shifted by how far the event lies from now.
 */
#include <gtest/gtest.h>

#include "analysis/blocklist_order.h"
#include "analysis/zone_health.h"

namespace vorna::testing {
namespace {

using analysis::ZoneState;
using namespace std::chrono_literals;

dns::Answer address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
  return dns::Answer::addressRecord(dns::Ipv4{{a, b, c, d}}, 600);
}

TEST(Zones, NamesAreCheckedForDnsSyntax) {
  struct Case {
    std::string typed;
    std::optional<std::string> zone;
  };
  const std::string longLabel(63, 'k');
  // Accepted names lose surrounding spaces and leading or trailing dots but keep their case.
  // Rejected are single labels, empty labels, hyphens at either end of a label, spaces, slashes,
  // non-ASCII letters, labels over 63 characters, and names too long to hold a reversed address.
  const Case cases[] = {
      {"zen.spamhaus.org", "zen.spamhaus.org"},
      {"  .bl.spamcop.net.  ", "bl.spamcop.net"},
      {"Zen.SpamHaus.ORG", "Zen.SpamHaus.ORG"},
      {"k3yabcdefghij0123456789.zen.dq.spamhaus.net", "k3yabcdefghij0123456789.zen.dq.spamhaus.net"},
      {longLabel + ".dq.test", longLabel + ".dq.test"},
      {"_key.bl-1.test", "_key.bl-1.test"},
      {"", std::nullopt},
      {"localhost", std::nullopt},
      {"bl..test", std::nullopt},
      {"-bl.test", std::nullopt},
      {"bl-.test", std::nullopt},
      {"bl test.org", std::nullopt},
      {"bl.test/x", std::nullopt},
      {"..bl.test", std::nullopt},
      {"bl.tést", std::nullopt},
      {longLabel + "k.dq.test", std::nullopt},
      {std::string(120, 'a') + "." + std::string(60, 'b') + "." + std::string(56, 'c'), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.typed + "\"");
    EXPECT_EQ(analysis::zoneNameOf(c.typed), c.zone);
  }
  // 60+1+60+1+60+1+54 = 237 characters. With the longest reversed address and its dot (16
  // characters) in front, the query name reaches 253, the most a DNS name may have.
  const std::string longest = std::string(60, 'a') + "." + std::string(60, 'b') + "." + std::string(60, 'c') + "." +
                              std::string(54, 'd');
  ASSERT_EQ(longest.size(), 237u);
  EXPECT_EQ(analysis::zoneNameOf(longest), longest) << "with the longest reversed address: 253 characters";
  EXPECT_EQ(analysis::zoneNameOf(longest + "d"), std::nullopt);
}

TEST(Zones, TheSixteenAndTheirNames) {
  const auto zones = analysis::builtInZones();
  ASSERT_EQ(zones.size(), analysis::kBlocklistCount);
  EXPECT_EQ(zones[2], "sbl.spamhaus.org");
  EXPECT_TRUE(analysis::isBuiltInZone("SBL.Spamhaus.org"));
  EXPECT_FALSE(analysis::isBuiltInZone("zen.spamhaus.org"));
  EXPECT_EQ(analysis::zoneQueryName("192.0.2.7", "k3y.zen.dq.spamhaus.net"), "7.2.0.192.k3y.zen.dq.spamhaus.net");
  EXPECT_EQ(analysis::guardQueryName(std::string_view("bl.test")), "1.0.0.127.bl.test");
  // With custom zones the order is still address first: index 3 is the second address at the
  // second zone.
  analysis::BlocklistOrder order({"192.0.2.1", "192.0.2.2"}, {"a.test", "b.test"});
  ASSERT_EQ(order.lookupCount(), 4u);
  EXPECT_EQ(order.queryNameOf(3), "2.2.0.192.b.test");
  EXPECT_TRUE(analysis::BlocklistOrder({"192.0.2.1"}, {}).decided()) << "no zone: nothing to ask";
}

// The built-in zones keep the "127.0.0" test; any other zone lists with an address in
// 127.0.0.0/8 that is no refusal (127.255.255.0/24).
TEST(Zones, WhatListsAnAddress) {
  struct Case {
    const char* name;
    dns::Answer answer;
    bool builtIn, custom;
    bool refusal;
  };
  const Case cases[] = {
      {"127.0.0.2", address(127, 0, 0, 2), true, true, false},
      {"127.0.0.10", address(127, 0, 0, 10), true, true, false},
      {"127.0.1.2", address(127, 0, 1, 2), false, true, false},
      {"127.1.0.3", address(127, 1, 0, 3), false, true, false},
      {"127.255.255.254 (a public resolver)", address(127, 255, 255, 254), false, false, true},
      {"127.255.255.252 (a bad key)", address(127, 255, 255, 252), false, false, true},
      {"127.255.254.1", address(127, 255, 254, 1), false, true, false},
      {"10.127.0.0", address(10, 127, 0, 0), true, false, false},
      {"192.0.2.1", address(192, 0, 2, 1), false, false, false},
      {"no such name", dns::Answer::nameError(), false, false, false},
      {"silence", dns::Answer::silence(), false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(analysis::listsAddress(c.answer, true), c.builtIn);
    EXPECT_EQ(analysis::listsAddress(c.answer, false), c.custom);
    EXPECT_EQ(analysis::refusalOf(c.answer).has_value(), c.refusal);
  }
}

class HealthBook : public ::testing::Test {
 protected:
  analysis::ZoneHealth health() const { return book.health("bl.test", now, wall); }
  bool lookup(const dns::Answer& answer, bool listed = false) { return book.noteLookup("bl.test", answer, listed, now); }
  bool check(const dns::Answer& answer, bool listsIt = false) {
    // Checks use an upper-cased spelling while lookups use "bl.test", so the book has to match
    // zone names without regard to case.
    return book.noteCheck("BL.test", answer, listsIt, now, now + 3600s);
  }

  analysis::ZoneHealthBook book;
  // now and wall belong together: health turns each recorded steady time into local time by its
  // distance from now.
  analysis::ZoneHealthBook::time_point now{std::chrono::hours(1000)};
  clock::LocalTime wall{2026, 3, 14, 23, 30, 0, 6};
};

TEST_F(HealthBook, AnsweringWithTheShareListed) {
  EXPECT_EQ(health().state, ZoneState::NotAsked);
  EXPECT_FALSE(check(dns::Answer::nameError()));
  // The bool returned by noteLookup and noteCheck says whether there is news to tell; none of
  // these steps is news.
  EXPECT_FALSE(lookup(address(127, 0, 0, 2), true));
  EXPECT_FALSE(lookup(dns::Answer::nameError()));
  EXPECT_FALSE(lookup(dns::Answer::noRecord()));
  EXPECT_FALSE(lookup(dns::Answer::failure(0, "Invalid DNS server")));
  // answered is 3 because the failure does not count as an answer, and listed is 1. The lookups
  // happened 90 s before now, so the last answer shows as 23:28:30.
  now += 90s;
  const auto seen = health();
  EXPECT_EQ(seen.state, ZoneState::Answering);
  EXPECT_EQ(seen.answered, 3u);
  EXPECT_EQ(seen.listed, 1u);
  EXPECT_EQ(seen.lastAnswer, (clock::LocalTime{2026, 3, 14, 23, 28, 30, 6}));
  EXPECT_EQ(seen.asideUntil, std::nullopt);
  EXPECT_FALSE(book.isSetAside("bl.test", now));
}

TEST_F(HealthBook, ARefusalSetsTheZoneAsideForAnHourAndIsToldOnce) {
  EXPECT_TRUE(lookup(address(127, 255, 255, 254)));
  EXPECT_FALSE(lookup(address(127, 255, 255, 254))) << "a lookup sent before: not news";
  EXPECT_FALSE(lookup(dns::Answer::nameError())) << "counts, but the zone stays refusing";
  auto seen = health();
  EXPECT_EQ(seen.state, ZoneState::Refusing);
  EXPECT_EQ(seen.refusal, (dns::Ipv4{{127, 255, 255, 254}}));
  // The zone is set aside for one hour from the refusal. 23:30 plus one hour crosses midnight, so
  // the weekday field moves from 6 to 0.
  EXPECT_EQ(seen.asideUntil, (clock::LocalTime{2026, 3, 15, 0, 30, 0, 0}));
  EXPECT_EQ(seen.answered, 1u) << "a refusal says nothing of the address";
  now += 3599s;
  EXPECT_TRUE(book.isSetAside("bl.test", now));
  now += 1s;
  EXPECT_FALSE(book.isSetAside("bl.test", now));
  EXPECT_FALSE(lookup(address(127, 255, 255, 254))) << "still refusing: not told again";
  EXPECT_TRUE(lookup(address(127, 255, 255, 252))) << "another code is news";
  // After the refusal's hour a plain answer returns the zone to Answering and clears the recorded
  // refusal.
  now += 3600s;
  EXPECT_FALSE(lookup(dns::Answer::nameError()));
  seen = health();
  EXPECT_EQ(seen.state, ZoneState::Answering);
  EXPECT_EQ(seen.refusal, std::nullopt);
}

TEST_F(HealthBook, SilenceAndListingEverything) {
  EXPECT_FALSE(lookup(dns::Answer::silence()));
  EXPECT_FALSE(lookup(dns::Answer::responseCode(9)));
  // Three unanswered lookups in a row make the zone Silent; response code 9 in between does not
  // break the run. It is set aside for ten minutes: 23:30 + 600 s = 23:40.
  EXPECT_TRUE(lookup(dns::Answer::silence())) << "the third in a row";
  EXPECT_EQ(health().state, ZoneState::Silent);
  EXPECT_EQ(health().asideUntil, (clock::LocalTime{2026, 3, 14, 23, 40, 0, 6}));
  EXPECT_TRUE(book.isSilent("bl.test", now + 599s));
  now += 600s;
  EXPECT_FALSE(book.isSetAside("bl.test", now));
  EXPECT_FALSE(book.isSilent("bl.test", now));
  EXPECT_TRUE(check(address(127, 0, 0, 2), true)) << "its check lists 127.0.0.1";
  EXPECT_EQ(health().state, ZoneState::ListsEverything);
  EXPECT_TRUE(book.isSetAside("bl.test", now + 3599s));
  EXPECT_FALSE(book.isSilent("bl.test", now)) << "set aside, but it answers";
  now += 3600s;
  EXPECT_FALSE(check(address(127, 0, 0, 2), true)) << "still: not told again";
  now += 3600s;
  // Two hours later a clean check returns the zone to Answering and lifts the set-aside at once.
  EXPECT_FALSE(check(dns::Answer::nameError()));
  EXPECT_EQ(health().state, ZoneState::Answering);
  EXPECT_FALSE(book.isSetAside("bl.test", now)) << "trusted again at once";
  EXPECT_TRUE(check(dns::Answer::silence())) << "a check unanswered sets it aside at once";
}

}  // namespace
}  // namespace vorna::testing
