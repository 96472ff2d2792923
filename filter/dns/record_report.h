#pragma once
// One-line reports of answer records of types other than A.
#include <optional>
#include <string>

#include "dns/dns_message.h"

namespace vorna::dns {

// The preference as the last two characters of "0" and its decimal value (5 -> "05",
// 10 -> "10", 100 -> "00"), " - ", then the host name.
std::string RecordDetail(std::uint32_t preference, const std::string& host);

// The LOC position text: "lat/lon = " latitude ", " longitude, each degrees "." minutes
// (seconds of 30 or more round the minutes up) and n/s or e/w.
std::string locationText(std::uint32_t latitude, std::uint32_t longitude);

// The report of the record (whose type was asked); nothing when its data cannot be
// decoded within its announced length.
std::optional<std::string> recordReport(const DnsRecord& record, const ByteReader& reply);

}  // namespace vorna::dns
