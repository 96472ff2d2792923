#pragma once
// The one line of text a lookup ends with: the address found, a response-code text,
// "Record Unavailable", an error, or the record report for other types.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dns/dns_message.h"

namespace vorna::dns {

inline constexpr const char* kInvalidDnsServer = "Invalid DNS server";
inline constexpr const char* kDisconnectedByPeer = "Disconnected by Peer";

// Texts of the program's own tables; only the section "ResponseCodes" exists (codes 0
// to 5). Anything else is the empty text.
std::string GetStr(const std::string& section, const std::string& key);

// "ERROR: " followed directly by the number and the description.
std::string errorAnswer(int number, const std::string& description);

// The answer text of a parsed reply (reply holds its bytes, for the record report).
// A non-zero code above 5 gives the empty text; record data that its report cannot
// decode gives nothing.
std::optional<std::string> answerText(const DnsMessage& message, const ByteReader& reply);

// The answer text of a received datagram; nothing when it is malformed, in which case
// it is no reply at all and the lookup goes on waiting for one.
std::optional<std::string> answerTextOf(std::span<const std::uint8_t> datagram);

}  // namespace vorna::dns
