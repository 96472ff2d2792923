/*
 * Tests for dns::answerTextOf and dns::answerOf, which turn raw reply bytes into display text or a
 * typed dns::Answer. Also tested are answerRowText and errorAnswer for outcomes without a reply,
 * and the lower-level ParseMessage and GetName. Most replies are built with Packet: a question for
 * kQ, then answer records whose owner name is a pointer to offset 12, where the question name
 * starts right after the 12-byte header. A reply that cannot be decoded must give std::nullopt
 * instead of any text.
 */
#include <gtest/gtest.h>

#include "dns/answer_text.h"
#include "dns/packet.h"
#include "dns/record_report.h"

namespace vorna::testing {
namespace {

// The name every test question asks for, so that answer owners written as pointer(12) resolve to
// it.
constexpr const char* kQ = "2.0.0.127.bl.test";

// A reply to one question of the given type, with the given answer records.
Packet answering(std::uint16_t type, std::uint16_t answers) { return Packet().reply(0, 1, answers).question(kQ, type); }

// One table row: a label for SCOPED_TRACE, the reply bytes, and the expected text, where
// std::nullopt means the reply is rejected.
struct Case {
  std::string name;
  Bytes packet;
  std::optional<std::string> answer;
};

// All cases share one EXPECT_EQ, so SCOPED_TRACE adds the case name to any failure message.
void expectAnswers(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dns::answerTextOf(c.packet), c.answer);
  }
}

TEST(DnsAnswer, ResponseCodesAndAddresses) {
  // The response code decides first: a name-error reply gives "Name Error" even with an A record
  // present, and code 9 gives an empty text. For NOERROR, the first record of the asked type
  // counts even after a CNAME, and missing ones give "Record Unavailable". Type 255 gives "See
  // Report". An identifier other than 1 is still accepted, and records in authority and additional
  // are parsed but never answer.
  expectAnswers({
      {"A record", answering(1, 1).pointer(12).record(1, {127, 0, 0, 2}), "Address: 127.0.0.2"},
      {"name error whatever the sections hold", Packet().reply(3, 1, 1).question(kQ, 1).pointer(12).record(1, {1, 2, 3, 4}),
       "Name Error"},
      {"format error", Packet().reply(1, 1, 0).question(kQ, 1), "Format Error"},
      {"server failure", Packet().reply(2, 1, 0).question(kQ, 1), "Server Failure"},
      {"not implemented", Packet().reply(4, 1, 0).question(kQ, 1), "Not Implemented"},
      {"refused", Packet().reply(5, 1, 0).question(kQ, 1), "Refused"},
      {"code 9 leaves the text empty", Packet().reply(9, 1, 0).question(kQ, 1), ""},
      {"empty answer section", answering(1, 0), "Record Unavailable"},
      {"only other types", answering(1, 1).pointer(12).record(16, charStrings({"x"})), "Record Unavailable"},
      {"first record of the asked type wins after a CNAME",
       answering(1, 3).pointer(12).record(5, nameData("listed.bl.test")).name("listed.bl.test").record(1, {127, 0, 0, 4})
           .name("listed.bl.test").record(1, {127, 0, 0, 9}),
       "Address: 127.0.0.4"},
      {"any type asked", answering(255, 0), "See Report"},
      {"other identifier accepted", Packet().header(0x7777, 0x8180, 1, 1).question(kQ, 1).pointer(12).record(1, {127, 0, 0, 3}),
       "Address: 127.0.0.3"},
      {"authority and additional decoded, not used",
       Packet().reply(0, 1, 0, 1, 1).question(kQ, 1).pointer(12).record(6, concat(concat(nameData("ns.test"), nameData("h.test")), Bytes(20, 0)))
           .name("ns.test").record(1, {127, 0, 0, 1}),
       "Record Unavailable"},
  });
}

// The answer as a value: its kind and what the kind carries.
TEST(DnsAnswer, RepliesComeToTypedAnswers) {
  // Like Case, but the expectation is a dns::Answer value, so its kind and time to live are
  // compared too.
  struct TypedCase {
    std::string name;
    Bytes packet;
    dns::Answer answer;
  };
  // The record's TTL comes through unchanged (777, 60). A reply of a type with no address form
  // becomes a report that carries its display text.
  const TypedCase cases[] = {
      {"address with its time to live", answering(1, 1).pointer(12).record(1, {127, 0, 0, 2}, 777),
       dns::Answer::addressRecord(dns::Ipv4{{127, 0, 0, 2}}, 777)},
      {"name error", Packet().reply(3, 1, 0).question(kQ, 1), dns::Answer::nameError()},
      {"no record", answering(1, 0), dns::Answer::noRecord()},
      {"refused", Packet().reply(5, 1, 0).question(kQ, 1), dns::Answer::responseCode(5)},
      {"a code without a name", Packet().reply(9, 1, 0).question(kQ, 1), dns::Answer::responseCode(9)},
      {"a record of another type", answering(16, 1).pointer(12).record(16, charStrings({"x"}), 60),
       dns::Answer::report("Text: x", 60)},
  };
  // Each case is traced by name, since all of them share the same EXPECT_EQ.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dns::answerOf(c.packet), c.answer);
  }
  // saysNothing is true for silence and for a code with no name, such as 9, matching the empty
  // text above. It is false for a named code such as 2 and for a name error.
  EXPECT_TRUE(dns::Answer::silence().saysNothing());
  EXPECT_TRUE(dns::Answer::responseCode(9).saysNothing());
  EXPECT_FALSE(dns::Answer::responseCode(2).saysNothing());
  EXPECT_FALSE(dns::Answer::nameError().saysNothing());
}

TEST(DnsAnswer, AnswersWithoutAReplyAsRows) {
  // Silence gives an empty row. A failure gives "ERROR: " followed by the number and the text with
  // no separator between them, even when the number is 0.
  EXPECT_EQ(dns::answerRowText(dns::Answer::silence()), "");
  EXPECT_EQ(dns::answerRowText(dns::Answer::failure(0, dns::kInvalidDnsServer)), "ERROR: 0Invalid DNS server");
  EXPECT_EQ(dns::answerRowText(dns::Answer::failure(10054, "Connection reset")), "ERROR: 10054Connection reset");
}

TEST(DnsAnswer, ErrorTexts) {
  // errorAnswer builds the same "ERROR: <number><text>" form as the failure rows.
  EXPECT_EQ(dns::errorAnswer(0, dns::kInvalidDnsServer), "ERROR: 0Invalid DNS server");
  EXPECT_EQ(dns::errorAnswer(0, dns::kDisconnectedByPeer), "ERROR: 0Disconnected by Peer");
  EXPECT_EQ(dns::errorAnswer(10054, "Connection reset"), "ERROR: 10054Connection reset");
  // An unknown section gives an empty string, while the ResponseCodes section maps "0" to its
  // text.
  EXPECT_EQ(dns::GetStr("Other", "1"), "");
  EXPECT_EQ(dns::GetStr("ResponseCodes", "0"), "No Error");
}

// LOC record data: a version byte, three fixed bytes for the size and precision fields, then
// latitude, longitude and a fixed altitude, each as 32 bits.
Bytes loc(std::uint8_t version, std::uint32_t latitude, std::uint32_t longitude) {
  return Packet().u8(version).u8(0x12).u8(0x16).u8(0x13).u32(latitude).u32(longitude).u32(10000000);
}

TEST(DnsAnswer, RecordReports) {
  // LOC coordinates count from 2^31. Values above it print as north or east and values below as
  // south or west, and exactly 2^31 prints as "0.0s, 0.0w".
  const std::uint32_t equator = 1u << 31;
  // Preferences print as two digits: 10 stays "10", 5 becomes "05", and 300 becomes "00". RT
  // 0x0102 is 258 and prints "58". In an SOA or RP mailbox only the first dot turns into "@".
  // HINFO puts the OS before the CPU. ISDN drops its sub-address. AAAA keeps every group as four
  // uppercase hex digits. MINFO and unknown types only say a record is available.
  expectAnswers({
      {"NS", answering(2, 1).pointer(12).record(2, nameData("ns1.test")), "DNS Server: ns1.test"},
      {"MD", answering(3, 1).pointer(12).record(3, nameData("md.test")), "Mail Dest: md.test"},
      {"MF", answering(4, 1).pointer(12).record(4, nameData("mf.test")), "Mail Forward: mf.test"},
      {"CNAME", answering(5, 1).pointer(12).record(5, nameData("c.test")), "Canonical Name: c.test"},
      {"MB", answering(7, 1).pointer(12).record(7, nameData("mb.test")), "MailBox: mb.test"},
      {"MG", answering(8, 1).pointer(12).record(8, nameData("mg.test")), "Mail Group: mg.test"},
      {"MR", answering(9, 1).pointer(12).record(9, nameData("mr.test")), "Mail Rename: mr.test"},
      {"PTR", answering(12, 1).pointer(12).record(12, nameData("host.test")), "Pointer: host.test"},
      {"TXT strings joined", answering(16, 1).pointer(12).record(16, charStrings({"listed", "see", "web"})),
       "Text: listed see web"},
      {"TXT of length 0", answering(16, 1).pointer(12).record(16, {}), "Text: "},
      {"TXT empty string", answering(16, 1).pointer(12).record(16, {0}), "Text: "},
      {"X25", answering(19, 1).pointer(12).record(19, charStrings({"311061700956"})), "PSDN-Address: 311061700956"},
      {"AAAA groups unshortened",
       answering(28, 1).pointer(12).record(28, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
       "IP6 Address: 2001:0DB8:0000:0000:0000:0000:0000:0001"},
      {"SOA mailbox, first dot only",
       answering(6, 1).pointer(12).record(6, concat(concat(nameData("ns.test"), nameData("host.master.example.org")),
                                                    Packet().u32(1).u32(2).u32(3).u32(4).u32(5))),
       "Owner MailBox: host@master.example.org"},
      {"MX 10", answering(15, 1).pointer(12).record(15, concat(Packet().u16(10), nameData("mx.test"))),
       "Mail Exchange: 10 - mx.test"},
      {"MX 5", answering(15, 1).pointer(12).record(15, concat(Packet().u16(5), nameData("mx.test"))),
       "Mail Exchange: 05 - mx.test"},
      {"MX 300", answering(15, 1).pointer(12).record(15, concat(Packet().u16(300), nameData("mx.test"))),
       "Mail Exchange: 00 - mx.test"},
      {"RT 258", answering(21, 1).pointer(12).record(21, concat({0x01, 0x02}, nameData("relay.test"))),
       "Intermediate Host: 58 - relay.test"},
      {"HINFO", answering(13, 1).pointer(12).record(13, charStrings({"INTEL-386", "WIN32"})),
       "OS: WIN32 | CPU: INTEL-386"},
      {"RP", answering(17, 1).pointer(12).record(17, concat(nameData("admin.example.org"), nameData("info.example.org"))),
       "Owner MailBox: admin@example.org | TXT Domain: info.example.org"},
      {"AFSDB", answering(18, 1).pointer(12).record(18, concat(Packet().u16(1), nameData("afs.test"))),
       "Database HostName: afs.test"},
      {"ISDN with sub-address", answering(20, 1).pointer(12).record(20, charStrings({"150862028003217", "004"})),
       "ISDN-Address: 150862028003217"},
      {"LOC north east", answering(29, 1).pointer(12).record(29, loc(0, equator + 163670000, equator + 33070000)),
       "lat/lon = 45.28n, 9.11e"},
      {"LOC south west", answering(29, 1).pointer(12).record(29, loc(0, equator - 163640000, equator - 33029000)),
       "lat/lon = 45.27s, 9.10w"},
      {"LOC on equator and prime meridian", answering(29, 1).pointer(12).record(29, loc(0, equator, equator)),
       "lat/lon = 0.0s, 0.0w"},
      {"LOC other version", answering(29, 1).pointer(12).record(29, loc(1, 0, 0)),
       "lat/lon unavailable (LOC version 1)"},
      {"NULL", answering(10, 1).pointer(12).record(10, {1, 2, 3}), "Null Record: 3 bytes of data"},
      {"WKS", answering(11, 1).pointer(12).record(11, {192, 0, 2, 1, 6, 0x40}), "Well Known Services: 192.0.2.1 protocol 6"},
      {"MINFO", answering(14, 1).pointer(12).record(14, concat(nameData("a.test"), nameData("b.test"))),
       "Requested Record Available"},
      {"unknown type", answering(99, 1).pointer(12).record(99, {1}), "Requested Record Available"},
  });
}

TEST(DnsAnswer, MalformedRepliesAreNoAnswer) {
  // A question name that is a pointer to its own offset 12, which must be rejected rather than
  // followed forever.
  const Bytes selfPointer = Packet().reply(0, 1, 0).pointer(12).u16(1).u16(1);
  // Each case breaks one limit: counts larger than the records present, record data longer than
  // the reply, an A record that is not 4 bytes, pointer loops, pointers to later or nonexistent
  // offsets, unterminated names, labels or strings running past their end, and SOA, MX or LOC data
  // that is too short.
  expectAnswers({
      {"shorter than a header", Bytes{0, 1, 0x81, 0x80, 0, 1}, std::nullopt},
      {"no question", Packet().reply(0, 0, 0), std::nullopt},
      {"question cut short", Packet().reply(0, 1, 0).name("a.test").u8(0), std::nullopt},
      {"more answers announced than present", answering(1, 2).pointer(12).record(1, {127, 0, 0, 2}), std::nullopt},
      {"record data past the end", answering(1, 1).pointer(12).u16(1).u16(1).u32(60).u16(4).raw({127, 0}), std::nullopt},
      {"A record of the wrong length", answering(1, 1).pointer(12).record(1, {127, 0, 0, 2, 9}), std::nullopt},
      {"pointer to itself", selfPointer, std::nullopt},
      {"pointer loop between two places", Packet().reply(0, 1, 0).pointer(14).pointer(12).u16(1).u16(1), std::nullopt},
      {"forward pointer", answering(1, 1).pointer(40).record(1, {127, 0, 0, 2}), std::nullopt},
      {"pointer outside the reply", answering(1, 1).pointer(0x3fff).record(1, {127, 0, 0, 2}), std::nullopt},
      {"name without its end", Packet().reply(0, 1, 0).raw({3, 'a', 'b'}), std::nullopt},
      {"label longer than the rest", Packet().reply(0, 1, 0).raw({40, 'a', 'b', 0}), std::nullopt},
      {"TXT string past its data", answering(16, 1).pointer(12).record(16, {5, 'a', 'b'}).raw({'c', 'd', 'e'}), std::nullopt},
      {"name data past its length", answering(5, 1).pointer(12).record(5, {3, 'a', 'b'}).raw({'c', 0}), std::nullopt},
      {"SOA cut short", answering(6, 1).pointer(12).record(6, concat(nameData("ns.test"), nameData("h.test"))), std::nullopt},
      {"MX without host", answering(15, 1).pointer(12).record(15, {0, 10}), std::nullopt},
      {"LOC cut short", answering(29, 1).pointer(12).record(29, {0, 1, 2}), std::nullopt},
  });
}

// Checks the parsed fields directly. The answer's TTL is 3600 because Packet::record uses that
// value when none is given.
TEST(DnsMessage, CompressedNameResumesAfterThePointer) {
  const Bytes reply = answering(1, 1).pointer(12).record(1, {127, 0, 0, 2});
  const auto message = dns::ParseMessage(reply);
  ASSERT_TRUE(message);
  ASSERT_EQ(message->answers.size(), 1u);
  EXPECT_EQ(message->answers[0].name, kQ);
  EXPECT_EQ(message->answers[0].ttl, 3600);
  EXPECT_EQ(message->questions[0].name, kQ);
  EXPECT_TRUE(message->qr);
  EXPECT_TRUE(message->ra);

  dns::ByteReader reader(reply);
  // The answer is a 2-byte pointer, type, class, a 4-byte TTL, a 2-byte length and 4 address
  // bytes, 16 bytes in all. After the name, position must sit just past the pointer, not at the
  // pointer's target.
  std::size_t position = reply.size() - 16;  // the answer's name
  EXPECT_EQ(dns::GetName(reader, position), kQ);
  EXPECT_EQ(position, reply.size() - 14);
}

TEST(DnsMessage, ReservedLabelBytesArePassedOver) {
  // 0x41 and 0x80 have top bits 01 and 10, which are not label lengths. Each is skipped as a
  // single byte, leaving the labels "a" and "b".
  const Bytes bytes{0x41, 1, 'a', 0x80, 1, 'b', 0};
  dns::ByteReader reader(bytes);
  std::size_t position = 0;
  EXPECT_EQ(dns::GetName(reader, position), "a.b");
  EXPECT_EQ(position, bytes.size());
}

}  // namespace
}  // namespace vorna::testing
