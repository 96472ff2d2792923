#pragma once
// What a reply comes to: the address found, a response code, no record of the type
// asked, or the record report for other types.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dns/answer.h"
#include "dns/dns_message.h"

namespace vorna::dns {

// The answer of a parsed reply (reply holds its bytes, for the record report). Record
// data that its report cannot decode gives nothing.
std::optional<Answer> answerOf(const DnsMessage& message, const ByteReader& reply);

// The answer of a received datagram; nothing when it is malformed, in which case it is
// no reply at all and the lookup goes on waiting for one.
std::optional<Answer> answerOf(std::span<const std::uint8_t> datagram);

// The same as the block-list table shows them (answerRowText).
std::optional<std::string> answerText(const DnsMessage& message, const ByteReader& reply);
std::optional<std::string> answerTextOf(std::span<const std::uint8_t> datagram);

}  // namespace vorna::dns
