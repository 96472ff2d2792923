/*
 * Checks BlocklistOrder and isListedAnswer. BlocklistOrder builds one lookup per address and per
 * built-in list, and hands back result rows in address-then-list order however the answers arrive.
 * isListedAnswer decides whether an answer lists an address. A lookup's index is the address
 * position times kBlocklistCount plus the list position. The tests follow what record returns
 * until decided and listedAddress settle.
 */
#include <gtest/gtest.h>

#include "analysis/blocklist_order.h"

namespace vorna::testing {
namespace {

using analysis::BlocklistOrder;
using analysis::LookupOutcome;

TEST(Blocklists, SixteenNamesAskedInThisOrder) {
  const char* const names[] = {
      "45.2.0.198.l1.spews.dnsbl.sorbs.net",
      "45.2.0.198.l2.spews.dnsbl.sorbs.net",
      "45.2.0.198.sbl.spamhaus.org",
      "45.2.0.198.cbl.abuseat.org",
      "45.2.0.198.unconfirmed.dsbl.org",
      "45.2.0.198.list.dsbl.org",
      "45.2.0.198.relays.ordb.org",
      "45.2.0.198.blackholes.mail-abuse.org",
      "45.2.0.198.dnsbl.njabl.org",
      "45.2.0.198.dnsbl.sorbs.net",
      "45.2.0.198.dynablock.easynet.nl",
      "45.2.0.198.korea.services.net",
      "45.2.0.198.bl.spamcop.net",
      "45.2.0.198.combined-HIB.dnsiplists.completewhois.com",
      "45.2.0.198.dnsbl.ahbl.org",
      "45.2.0.198.blacklist.spambag.org",
  };
  // Ties the table to kBlocklistCount at compile time, so a change in the number of built-in lists
  // fails here instead of shifting every later index.
  static_assert(std::size(names) == analysis::kBlocklistCount);
  BlocklistOrder order({"198.0.2.45"});
  ASSERT_EQ(order.lookupCount(), std::size(names));
  for (std::size_t list = 0; list < std::size(names); ++list) {
    SCOPED_TRACE(list);
    EXPECT_EQ(analysis::blocklistQueryName("198.0.2.45", list), names[list]);
    EXPECT_EQ(order.queryNameOf(list), names[list]);
  }
}

TEST(BlocklistOrder, AnswersInAnyOrderGiveTheRowsOfTheOneAfterAnotherOrder) {
  BlocklistOrder order({"192.0.2.1", "192.0.2.2"});
  ASSERT_EQ(order.lookupCount(), 32u);
  EXPECT_EQ(order.queryNameOf(0), "1.2.0.192.l1.spews.dnsbl.sorbs.net");
  EXPECT_EQ(order.queryNameOf(16 + 2), "2.2.0.192.sbl.spamhaus.org");

  // Answers arrive last first; the second address is listed by its fourth list.
  std::vector<analysis::BlocklistRow> rows;
  // k-- > 0 visits 31 down to 0, so every other answer arrives before the first lookup's. record
  // must hold rows back until all earlier answers are known.
  for (std::size_t k = 32; k-- > 0;) {
    const bool listed = k == 16 + 3;
    const auto more = order.record(k, LookupOutcome{listed ? "Address: 127.0.0.2" : "Name Error", listed});
    if (k > 0) {
      EXPECT_TRUE(more.empty()) << "no row before the first lookup's answer";
    }
    rows.insert(rows.end(), more.begin(), more.end());
  }
  // That is all 16 rows of the unlisted first address plus four of the second. Its fourth list,
  // index 16 + 3, lists it, and no row follows that listing.
  ASSERT_EQ(rows.size(), 16u + 4u);
  EXPECT_EQ(rows[0].QueryName, "1.2.0.192.l1.spews.dnsbl.sorbs.net");
  EXPECT_EQ(rows[15].QueryName, "1.2.0.192.blacklist.spambag.org");
  EXPECT_EQ(rows[19], (analysis::BlocklistRow{"2.2.0.192.cbl.abuseat.org", "Address: 127.0.0.2"}));
  EXPECT_TRUE(order.decided());
  EXPECT_EQ(order.listedAddress(), "192.0.2.2");
  // Once an address is listed, the lookups still outstanding are no longer needed.
  EXPECT_FALSE(order.needed(31));
}

TEST(BlocklistOrder, NothingListedPassesEveryLookup) {
  BlocklistOrder order({"192.0.2.1"});
  std::size_t rows = 0;
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_FALSE(order.decided());
    rows += order.record(k, LookupOutcome{"", false}).size();
  }
  EXPECT_EQ(rows, 16u);
  EXPECT_TRUE(order.decided());
  EXPECT_EQ(order.listedAddress(), std::nullopt);
}

TEST(BlocklistOrder, ListedMeansTheAnswerHolds127000) {
  const auto address = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    return dns::Answer::addressRecord(dns::Ipv4{{a, b, c, d}}, 600);
  };
  EXPECT_TRUE(analysis::isListedAnswer(address(127, 0, 0, 2)));
  EXPECT_TRUE(analysis::isListedAnswer(address(127, 0, 0, 10)));
  EXPECT_TRUE(analysis::isListedAnswer(address(10, 127, 0, 0))) << "anywhere in the address";
  EXPECT_FALSE(analysis::isListedAnswer(address(127, 0, 1, 2)));
  EXPECT_FALSE(analysis::isListedAnswer(dns::Answer::silence()));
  EXPECT_FALSE(analysis::isListedAnswer(dns::Answer::nameError()));
  EXPECT_FALSE(analysis::isListedAnswer(dns::Answer::failure(0, "127.0.0.1 is unreachable"))) << "only an address lists";
  EXPECT_EQ(analysis::guardQueryName(2), "1.0.0.127.sbl.spamhaus.org");
}

}  // namespace
}  // namespace vorna::testing
