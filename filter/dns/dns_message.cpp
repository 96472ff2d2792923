/*
 * Decodes a received DNS reply into a DnsMessage. ParseMessage checks the 12-byte header, reads
 * the questions, then the answer, authority and additional records in that order through
 * parseRecord, which reads the fixed fields and hands the data to recordData. One cursor runs
 * through the whole reply, so each section begins where the previous one ended, and a failure
 * anywhere discards the whole message.
 */
#include "dns/dns_message.h"

#include <cstdio>

namespace vorna::dns {
namespace {

constexpr std::uint8_t kPointerMark = 0xc0;
constexpr std::size_t kHeaderSize = 12;

// Reads without checks: recordData calls it only once the length is 4 and parseRecord has found
// those bytes inside the reply.
std::string dottedAddress(const ByteReader& reply, std::size_t s) {
  return std::to_string(*reply.u8(s)) + "." + std::to_string(*reply.u8(s + 1)) + "." +
         std::to_string(*reply.u8(s + 2)) + "." + std::to_string(*reply.u8(s + 3));
}

// Each 16-bit group is written as four upper-case hex digits with no zero compression, so
// 2001:db8::1 comes out as 2001:0DB8:0000:0000:0000:0000:0000:0001.
std::string ip6Groups(const ByteReader& reply, std::size_t s) {
  std::string out;
  for (std::size_t group = 0; group < 8; ++group) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", static_cast<unsigned>(*reply.u16(s + 2 * group)));
    if (group > 0) out += ':';
    out += digits;
  }
  return out;
}

bool isNameType(std::int32_t type) {
  switch (type) {
    case 2: case 3: case 4: case 5: case 7: case 8: case 9: case 12: return true;
    default: return false;
  }
}

// Strings from s up to the end of the record data, joined by one blank.
std::optional<std::string> joinedStrings(const ByteReader& reply, std::size_t s, std::size_t end) {
  std::string joined;
  // Each piece is read against the whole reply, so the check after it rejects a string that runs
  // past end; empty data gives an empty string.
  for (std::size_t p = s; p < end;) {
    if (p > s) joined += ' ';
    const auto piece = GetCharString(reply, p);
    if (!piece || p > end) return std::nullopt;
    joined += *piece;
  }
  return joined;
}

// The record data decoded by type; it must fit its announced length exactly where the
// type fixes one.
std::optional<std::variant<std::string, std::size_t>> recordData(const ByteReader& reply, std::int32_t type,
                                                                  std::size_t s, std::size_t length) {
  const std::size_t end = s + length;
  if (type == 1) {
    if (length != 4) return std::nullopt;
    return dottedAddress(reply, s);
  }
  if (type == 28) {
    if (length != 16) return std::nullopt;
    return ip6Groups(reply, s);
  }
  if (type == 16 || type == 19) return joinedStrings(reply, s, end);
  if (isNameType(type)) {
    // The name may stop short of end but not run past it; pointers may still lead anywhere earlier
    // in the reply.
    std::size_t p = s;
    auto name = GetName(reply, p);
    if (!name || p > end) return std::nullopt;
    return *name;
  }
  // Other types keep only where their data begins; record_report decodes them from there.
  return s;
}

std::optional<DnsRecord> parseRecord(const ByteReader& reply, std::size_t& p) {
  DnsRecord record;
  auto name = GetName(reply, p);
  // Ten bytes: type 2, class 2, TTL 4 and data length 2.
  if (!name || !reply.has(p, 10)) return std::nullopt;
  record.name = std::move(*name);
  record.type = *reply.u16(p);
  record.klass = *reply.u16(p + 2);
  record.ttl = *reply.u32(p + 4);
  const std::size_t length = *reply.u16(p + 8);
  record.dataLength = static_cast<std::int32_t>(length);
  p += 10;
  // This check is what lets dottedAddress and ip6Groups read without checking.
  if (!reply.has(p, length)) return std::nullopt;
  record.dataPosition = p;
  auto data = recordData(reply, record.type, p, length);
  if (!data) return std::nullopt;
  record.data = std::move(*data);
  p += length;
  return record;
}

bool parseRecords(const ByteReader& reply, std::size_t& p, std::size_t count, std::vector<DnsRecord>& into) {
  for (std::size_t i = 0; i < count; ++i) {
    auto record = parseRecord(reply, p);
    if (!record) return false;
    into.push_back(std::move(*record));
  }
  return true;
}

// The caller must have checked that the 12-byte header is present. The first flag byte holds QR,
// four opcode bits, AA, TC and RD; the second holds RA, three Z bits and the response code.
void decodeHeader(const ByteReader& reply, DnsMessage& message) {
  const std::uint8_t flags1 = *reply.u8(2);
  const std::uint8_t flags2 = *reply.u8(3);
  message.identifier = *reply.u16(0);
  message.qr = flags1 & 0x80;
  message.opcode = static_cast<std::uint8_t>((flags1 >> 3) & 0x0f);
  message.aa = flags1 & 0x04;
  message.tc = flags1 & 0x02;
  message.rd = flags1 & 0x01;
  message.ra = flags2 & 0x80;
  message.z = static_cast<std::uint8_t>((flags2 >> 4) & 0x07);
  message.responseCode = flags2 & 0x0f;
}

}  // namespace

std::optional<std::string> GetName(const ByteReader& reply, std::size_t& position) {
  std::string name;
  std::size_t i = position;
  // Set at the first pointer only: that is where the name ends as it stands at position.
  std::optional<std::size_t> resume;
  std::size_t limit = position;  // a pointer must lead strictly before this place
  for (;;) {
    const auto b = reply.u8(i);
    if (!b) return std::nullopt;
    if (*b == 0) {
      if (!name.empty()) name.pop_back();
      position = resume.value_or(i + 1);
      return name;
    }
    if (*b < 64) {
      const auto label = reply.text(i + 1, *b);
      if (!label) return std::nullopt;
      name += *label + ".";
      i += 1 + *b;
    } else if (*b >= kPointerMark) {
      const auto low = reply.u8(i + 1);
      if (!low) return std::nullopt;
      // The low six bits of this byte and the next byte form a 14-bit offset from the reply's
      // start.
      const std::size_t target = static_cast<std::size_t>(*b - kPointerMark) << 8 | *low;
      // Each target must lie strictly before the last, so targets keep falling and no loop can
      // form.
      if (target >= limit) return std::nullopt;
      if (!resume) resume = i + 2;
      limit = target;
      i = target;
    } else {
      ++i;  // the reserved label kinds 01 and 10 are passed over
    }
  }
}

std::optional<std::string> GetCharString(const ByteReader& reply, std::size_t& position) {
  const auto length = reply.u8(position);
  if (!length) return std::nullopt;
  // A zero length byte gives an empty string and moves position by one.
  auto text = reply.text(position + 1, *length);
  if (!text) return std::nullopt;
  position += 1 + *length;
  return text;
}

std::optional<DnsMessage> ParseMessage(std::span<const std::uint8_t> bytes) {
  const ByteReader reply(bytes);
  if (!reply.has(0, kHeaderSize)) return std::nullopt;
  DnsMessage message;
  decodeHeader(reply, message);
  // Counts sit at bytes 4, 6, 8 and 10; once the header is known present these reads need no
  // check.
  const std::size_t questions = *reply.u16(4);
  if (questions == 0) return std::nullopt;
  std::size_t p = kHeaderSize;
  for (std::size_t q = 0; q < questions; ++q) {
    auto name = GetName(reply, p);
    if (!name || !reply.has(p, 4)) return std::nullopt;
    message.questions.push_back({std::move(*name), *reply.u16(p), *reply.u16(p + 2)});
    p += 4;
  }
  if (!parseRecords(reply, p, *reply.u16(6), message.answers) ||
      !parseRecords(reply, p, *reply.u16(8), message.authority) ||
      !parseRecords(reply, p, *reply.u16(10), message.additional)) {
    return std::nullopt;
  }
  return message;
}

}  // namespace vorna::dns
