/*
 * Tests for dns::buildQuery and dns::encodeName, which turn a dotted name into wire bytes. Syntax
 * problems go to a RecordingDialogs fake, whose shown list records each message box with its text,
 * title and icon.
 */
#include <gtest/gtest.h>

#include "dns/dns_query.h"
#include "dns/packet.h"
#include "support/fakes.h"

namespace vorna::testing {
namespace {

TEST(DnsQuery, ReversedAddressAndZoneEncodeLabelByLabel) {
  RecordingDialogs dialogs;
  const Bytes expected = Packet()
                             .raw({0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0})  // id 1, RD, one question
                             .raw({1, '7', 1, '2', 1, '0', 3, '1', '9', '2'})               // 7.2.0.192
                             .raw({3, 'b', 'l', '1', 7, 'e', 'x', 'a', 'm', 'p', 'l', 'e', 3, 'o', 'r', 'g', 0})
                             .raw({0x00, 0x01, 0x00, 0x01});  // type A, class IN
  // The second argument becomes the identifier, as the first two expected bytes show.
  EXPECT_EQ(dns::buildQuery("7.2.0.192.bl1.example.org", 1, dialogs), expected);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST(DnsQuery, OverlongLabelIsReportedAndLeftOut) {
  RecordingDialogs dialogs;
  const std::string ok63(63, 'a');
  const std::string long64(64, 'b');
  // A 63-character label is encoded as is. A 64-character one is reported once and left out
  // entirely, while the labels after it are still encoded.
  EXPECT_EQ(dns::encodeName(ok63 + "." + long64 + ".org", dialogs), concat(concat({63}, Bytes(ok63.begin(), ok63.end())), {3, 'o', 'r', 'g', 0}));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "Label '" + long64 + "' is too long (max 63 characters)");
  EXPECT_EQ(dialogs.shown[0].title, "Syntax Error!");
  EXPECT_EQ(dialogs.shown[0].icon, BoxIcon::Exclamation);
}

TEST(DnsQuery, EmptyLabelsDoNotEndTheNameEarly) {
  RecordingDialogs dialogs;
  const Bytes expected{1, 'a', 1, 'b', 0};
  // Empty labels, including one after a trailing dot, are dropped. An empty name encodes to just
  // the terminating zero byte.
  EXPECT_EQ(dns::encodeName("a..b.", dialogs), expected);
  EXPECT_EQ(dns::encodeName("", dialogs), Bytes{0});
}

TEST(DnsQuery, IdentifierIsTheCallersChoice) {
  RecordingDialogs dialogs;
  const auto query = dns::buildQuery("x", 0xBEEF, dialogs);
  // The identifier is written high byte first.
  EXPECT_EQ(query[0], 0xBE);
  EXPECT_EQ(query[1], 0xEF);
}

}  // namespace
}  // namespace vorna::testing
