#pragma once
// A DNS reply decoded into its header, questions and records (RFC 1035 4.1).
//
// Record data is decoded by type: A as a dotted address, the name types (NS, MD, MF,
// CNAME, MB, MG, MR, PTR) as a name, TXT and X25 as their strings joined by blanks,
// AAAA as eight four-digit upper-case hexadecimal groups; other types keep the position
// of their data in the reply for the record report.
//
// Malformed replies give no message at all: a header or record that runs past the
// received bytes, counts larger than the records present, a name that does not end
// inside the reply, a compression pointer outside the reply or not strictly before the
// place it was reached from (which also rules out loops), record data that does not
// fill its announced length, or a reply without a question.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "dns/byte_reader.h"

namespace vorna::dns {

struct DnsQuestion {
  std::string name;
  std::int32_t type = 0;
  std::int32_t klass = 0;
};

struct DnsRecord {
  std::string name;
  std::int32_t type = 0;
  std::int32_t klass = 0;
  double ttl = 0;  // the unsigned 32-bit value
  std::int32_t dataLength = 0;
  std::size_t dataPosition = 0;  // where the data begins in the reply
  std::variant<std::string, std::size_t> data;  // decoded text, or the data's position
};

struct DnsMessage {
  std::int32_t identifier = 0;
  bool qr = false;
  std::uint8_t opcode = 0;
  bool aa = false;
  bool tc = false;
  bool rd = false;
  bool ra = false;
  std::uint8_t z = 0;
  std::uint8_t responseCode = 0;
  std::vector<DnsQuestion> questions;
  std::vector<DnsRecord> answers;
  std::vector<DnsRecord> authority;
  std::vector<DnsRecord> additional;
};

// The domain name at position, following compression pointers (RFC 1035 4.1.4); moves
// position past the name as it stands at that place. Nothing when it is malformed.
std::optional<std::string> GetName(const ByteReader& reply, std::size_t& position);

// The character string at position (a length byte and that many bytes).
std::optional<std::string> GetCharString(const ByteReader& reply, std::size_t& position);

std::optional<DnsMessage> ParseMessage(std::span<const std::uint8_t> reply);

}  // namespace vorna::dns
