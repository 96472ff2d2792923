/*
 * Checks four things: the content rules for foreign charset declarations and spam keywords, the
 * cut that takes the sender from the From line, the header examination that can settle a verdict
 * before any lookup, and the order in which verdicts are chosen. scanContent is tested as a
 * resumable scan. It takes the text so far, the offset where the new bytes start and the earlier
 * findings, so an entry split across two calls must still be found.
 */
#include <gtest/gtest.h>

#include "analysis/content_rules.h"
#include "analysis/verdict.h"

namespace vorna::testing {
namespace {

using namespace analysis;

TEST(ContentRules, EveryEntryMatchesAndNearMissesDoNot) {
  struct Case {
    std::string text;
    bool charset;
    bool keyword;
  };
  // Each spelling matches exactly as listed. Unquoted euc-kr and ks_c_5601-1987 match in either
  // case but only in lower case when quoted; windows-1251 matches only unquoted and koi8-r only in
  // lower case. Keywords match in lower case, capitalised or all upper case but never in mixed
  // case, and some phrases match in one capitalisation only.
  const Case cases[] = {
      {"Content-Type: text/plain; charset=\"euc-kr\"", true, false},
      {"charset=\"ks_c_5601-1987\"", true, false},
      {"charset=euc-kr", true, false},
      {"charset=EUC-KR", true, false},
      {"charset=ks_c_5601-1987", true, false},
      {"charset=KS_C_5601-1987", true, false},
      {"charset=windows-1251", true, false},
      {"charset=koi8-r", true, false},
      {"charset=\"koi8-r\"", true, false},
      {"charset=\"windows-1251\"", false, false},
      {"charset=\"EUC-KR\"", false, false},
      {"charset=\"KS_C_5601-1987\"", false, false},
      {"charset=KOI8-R", false, false},
      {"Charset=euc-kr", false, false},
      {"a debtor", false, true},
      {"Debt relief", false, true},
      {"DEBT", false, true},
      {"dEbT and deBt", false, false},
      {"viagra", false, true},
      {"Viagra", false, true},
      {"VIAGRA", false, true},
      {"penis", false, true},
      {"Penis", false, true},
      {"PENIS", false, true},
      {"this is the latest version of security update", false, true},
      {"This is the latest version of security update", false, false},
      {"Subject: Undelivered Mail", false, true},
      {"message undeliverable", false, true},
      {"X-Removed: Removed by NOD32 Antivirus System", false, true},
      {"Received message is available at:", false, true},
      {"plain words only", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(declaresForeignCharset(c.text), c.charset);
    EXPECT_EQ(hasSpamKeyword(c.text), c.keyword);
    // The same text arriving in two pieces, split anywhere, behind a line already scanned.
    const std::string text = "Subject: x\r\n" + c.text;
    // Every split from 0 to the full length is tried. This includes an empty first piece and a
    // second call that adds nothing new.
    for (std::size_t split = 0; split <= text.size(); ++split) {
      auto found = scanContent(std::string_view(text).substr(0, split), 0, {});
      found = scanContent(text, split, found);
      EXPECT_EQ(found.charset, c.charset) << "split at " << split;
      EXPECT_EQ(found.keyword, c.keyword) << "split at " << split;
    }
  }
}

// Long texts are read sixteen bytes at a time: an entry is found wherever it lies among
// bytes that begin entries or their first two bytes ("dc", "de b", "chars"), and also
// when it ends the text; a text of near misses matches nothing.
TEST(ContentRules, FoundWhereverTheyLieInALongText) {
  // The filler holds beginnings of entries and near misses but no whole entry, so only the
  // inserted entry can match. Three copies give 75 bytes.
  const std::string filler = "dcdeb charsetdDVvpPtUuXRe";
  const std::string padding = filler + filler + filler;
  for (std::size_t at = 0; at <= 40; ++at) {
    for (const auto& [entry, charset] : {std::pair{"debt", false}, {"charset=koi8-r", true}}) {
      // The entry follows 0 to 40 filler bytes and is trailed by at % 7 more, so it starts at
      // every offset within a sixteen-byte block and sometimes ends the text.
      const auto text = padding.substr(0, at) + entry + padding.substr(0, at % 7);
      const auto found = scanContent(text, 0, {});
      EXPECT_EQ(found.charset, charset) << text;
      EXPECT_EQ(found.keyword, !charset) << text;
    }
    const auto found = scanContent(padding + padding.substr(0, at), 0, {});
    EXPECT_FALSE(found.charset || found.keyword) << at;
  }
}

TEST(SenderCut, ReadsTheFromLineWithItsQuirks) {
  struct Case {
    std::string header;
    std::optional<std::string> sender;
  };
  // The expected senders follow the cut as it works now. With no space after "From:" the first
  // character is lost, and a later angle-bracketed value such as a Message-ID takes precedence. A
  // line without CRLF, an empty value, an unclosed bracket or "<>" yields no sender.
  const Case cases[] = {
      {"From: Mario Rossi <mario@example.org>\r\nTo: x\r\n", "mario@example.org"},
      {"From: mario@example.org\r\nTo: x\r\n", "mario@example.org"},
      {"From:mario@example.org\r\nTo: x\r\n", "ario@example.org"},
      {"From: mario@example.org\r\nMessage-ID: <id@host>\r\n", "id@host"},
      {"From: mario@example.org", std::nullopt},
      {"From: \r\n", std::nullopt},
      {"To: x\r\n", std::nullopt},
      {"From: a > b <c@d>\r\n", "c@d"},
      {"From: a > b <c@d\r\n", std::nullopt},
      {"From: <>\r\n", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(senderCandidate(c.header), c.sender);
  }
}

TEST(HeaderExamination, DecidesBeforeLookupsOrListsTheAddresses) {
  const std::vector<std::string> safe{"friend@example.org"};
  struct Case {
    std::string name;
    std::string message;
    std::optional<Verdict> decided;
    std::vector<std::string> addresses;
  };
  // The safe-sender match is case-sensitive. Without a "Subject:" or "SUBJECT:" marker a message
  // is judged "Only Head " even from a safe sender, and addresses are collected only from the text
  // before the marker.
  const Case cases[] = {
      {"no subject, even from a safe sender", "+OK\r\nFrom: <friend@example.org>\r\n\r\nbody\r\n.\r\n",
       Verdict{true, "Only Head "}, {}},
      {"lower-case subject is no marker", "+OK\r\nsubject: hi\r\n\r\n.\r\n", Verdict{true, "Only Head "}, {}},
      {"upper-case marker counts", "+OK\r\nReceived: [192.0.2.1]\r\nSUBJECT: hi\r\n", std::nullopt, {"192.0.2.1"}},
      {"safe sender in brackets", "+OK\r\nReceived: [192.0.2.1]\r\nFrom: F <friend@example.org>\r\nSubject: x\r\n",
       Verdict{}, {}},
      {"safe list is case-sensitive", "+OK\r\nReceived: [192.0.2.1]\r\nFrom: <Friend@example.org>\r\nSubject: x\r\n",
       std::nullopt, {"192.0.2.1"}},
      {"addresses only before the marker", "Received: [192.0.2.1]\r\nSubject: 192.0.2.2\r\n\r\n192.0.2.3\r\n",
       std::nullopt, {"192.0.2.1"}},
      {"subject first: empty header part", "Subject: x\r\nReceived: [192.0.2.9]\r\n", std::nullopt, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto examined = examineHeader(c.message, safe);
    EXPECT_EQ(examined.decided, c.decided);
    EXPECT_EQ(examined.addresses, c.addresses);
  }
}

// Verdict texts are padded to ten characters. When a text has both a charset declaration and a
// keyword, the charset verdict is returned.
TEST(Verdict, AddressThenCharsetThenKeyword) {
  EXPECT_EQ(addressVerdict("192.0.2.7", true), (Verdict{true, "SpamList 192.0.2.7"}));
  EXPECT_EQ(addressVerdict("192.0.2.7", false), std::nullopt) << "no IP blocks are held";
  EXPECT_EQ(contentVerdict("charset=koi8-r viagra"), (Verdict{true, "CharSet   "}));
  EXPECT_EQ(contentVerdict("body: viagra"), (Verdict{true, "KeyWord   "}));
  EXPECT_EQ(contentVerdict("hello"), Verdict{});
}

}  // namespace
}  // namespace vorna::testing
