/*
 * Turns one parsed record into a one-line report. Records whose data ParseMessage already decoded
 * to text get a prefix chosen by type; the rest are decoded here from their raw data through
 * RecordData, a cursor starting at the data's position that refuses any field ending past the
 * announced length. A field that fails makes the whole report nothing.
 */
#include "dns/record_report.h"

namespace vorna::dns {
namespace {

// Reads the fields of one record's data; every field must lie inside the data's
// announced length (names may point back into the rest of the reply).
class RecordData {
 public:
  RecordData(const ByteReader& reply, std::size_t start, std::size_t length)
      : reply_(reply), position_(start), end_(start + length) {}

  // Each fixed-size read is checked against the data's end before the reply is read, and the
  // cursor moves only when it fits.
  std::optional<std::uint32_t> u8() { return fixed(1, [&] { return reply_.u8(position_); }); }
  std::optional<std::uint32_t> u16() { return fixed(2, [&] { return reply_.u16(position_); }); }
  std::optional<std::uint32_t> u32() { return fixed(4, [&] { return reply_.u32(position_); }); }
  // Names and strings are read against the whole reply first, then rejected if they carried the
  // cursor past the data's end.
  std::optional<std::string> name() { return within(GetName(reply_, position_)); }
  std::optional<std::string> charString() { return within(GetCharString(reply_, position_)); }
  // A failed name or string read can leave the cursor past the end; remaining then counts zero.
  std::size_t remaining() const { return position_ > end_ ? 0 : end_ - position_; }

 private:
  template <typename Read>
  std::optional<std::uint32_t> fixed(std::size_t size, Read read) {
    if (position_ > end_ || end_ - position_ < size) return std::nullopt;
    const auto value = read();
    position_ += size;
    return value ? std::optional<std::uint32_t>(*value) : std::nullopt;
  }
  std::optional<std::string> within(std::optional<std::string> value) const {
    if (position_ > end_) return std::nullopt;
    return value;
  }

  // Held by reference: a RecordData must not outlive the reader it was built on.
  const ByteReader& reply_;
  std::size_t position_;
  std::size_t end_;
};

std::string firstDotToAt(std::string mailbox) {
  const auto dot = mailbox.find('.');
  if (dot != std::string::npos) mailbox[dot] = '@';
  return mailbox;
}

// LOC values are thousandths of an arc second offset by 2^31 (RFC 1876): 3600000 per degree, 60000
// per minute. For example 2^31 + 189045000 is 52 degrees, 30 minutes and 45 seconds; the seconds
// round the minutes up, giving "52.31" and the positive letter.
std::string coordinate(std::uint32_t value, char positive, char negative) {
  constexpr std::int64_t kEquator = 1LL << 31;
  const std::int64_t offset = static_cast<std::int64_t>(value) - kEquator;
  const std::int64_t v = offset < 0 ? -offset : offset;
  const std::int64_t degrees = v / 3600000;
  std::int64_t minutes = (v % 3600000) / 60000;
  if ((v % 60000) / 1000 >= 30) ++minutes;
  return std::to_string(degrees) + "." + std::to_string(minutes) + (offset > 0 ? positive : negative);
}

template <typename T>
bool allPresent(const std::optional<T>& value) { return value.has_value(); }
template <typename T, typename... Rest>
bool allPresent(const std::optional<T>& value, const Rest&... rest) { return value.has_value() && allPresent(rest...); }

// data is taken by value, so each read here moves only this copy's cursor.
std::optional<std::string> reportFromData(std::int32_t type, RecordData data) {
  switch (type) {
    case 6: {  // SOA
      const auto primary = data.name();
      const auto mailbox = data.name();
      // All five numbers must fit inside the data, although only the mailbox is shown.
      const auto serial = data.u32(), refresh = data.u32(), retry = data.u32(), expire = data.u32(),
                 minimum = data.u32();
      if (!allPresent(primary, mailbox, serial, refresh, retry, expire, minimum)) return std::nullopt;
      return "Owner MailBox: " + firstDotToAt(*mailbox);
    }
    // Nothing has been read yet, so this is the whole data length.
    case 10: return "Null Record: " + std::to_string(data.remaining()) + " bytes of data";
    case 11: {  // WKS
      // Only the address and protocol are read; the service bit map after them is not looked at.
      const auto a = data.u8(), b = data.u8(), c = data.u8(), d = data.u8(), protocol = data.u8();
      if (!allPresent(a, b, c, d, protocol)) return std::nullopt;
      return "Well Known Services: " + std::to_string(*a) + "." + std::to_string(*b) + "." + std::to_string(*c) +
             "." + std::to_string(*d) + " protocol " + std::to_string(*protocol);
    }
    case 13: {  // HINFO
      const auto cpu = data.charString();
      const auto os = data.charString();
      if (!allPresent(cpu, os)) return std::nullopt;
      // The data holds the CPU string first, but the report shows the OS first.
      return "OS: " + *os + " | CPU: " + *cpu;
    }
    case 15:    // MX
    case 21: {  // RT
      const auto preference = data.u16();
      const auto host = data.name();
      if (!allPresent(preference, host)) return std::nullopt;
      return std::string(type == 15 ? "Mail Exchange: " : "Intermediate Host: ") + RecordDetail(*preference, *host);
    }
    case 17: {  // RP
      const auto mailbox = data.name();
      const auto textDomain = data.name();
      if (!allPresent(mailbox, textDomain)) return std::nullopt;
      return "Owner MailBox: " + firstDotToAt(*mailbox) + " | TXT Domain: " + *textDomain;
    }
    case 18: {  // AFSDB
      const auto subtype = data.u16();
      const auto host = data.name();
      if (!allPresent(subtype, host)) return std::nullopt;
      return "Database HostName: " + *host;
    }
    case 20: {  // ISDN; a sub-address may follow and is not shown
      const auto address = data.charString();
      if (!address) return std::nullopt;
      return "ISDN-Address: " + *address;
    }
    case 29: {  // LOC (RFC 1876)
      const auto version = data.u8();
      if (!version) return std::nullopt;
      // Only version 0's layout is read; any other version is reported by number alone.
      if (*version != 0) return "lat/lon unavailable (LOC version " + std::to_string(*version) + ")";
      const auto size = data.u8(), horizontal = data.u8(), vertical = data.u8();
      const auto latitude = data.u32(), longitude = data.u32(), altitude = data.u32();
      if (!allPresent(size, horizontal, vertical, latitude, longitude, altitude)) return std::nullopt;
      return locationText(*latitude, *longitude);
    }
    default: return "Requested Record Available";
  }
}

// Prefixes for the types ParseMessage decodes to text; A is decoded too but has none, so
// recordReport gives it the fixed "Requested Record Available".
const char* namedDataPrefix(std::int32_t type) {
  switch (type) {
    case 2: return "DNS Server: ";
    case 3: return "Mail Dest: ";
    case 4: return "Mail Forward: ";
    case 5: return "Canonical Name: ";
    case 7: return "MailBox: ";
    case 8: return "Mail Group: ";
    case 9: return "Mail Rename: ";
    case 12: return "Pointer: ";
    case 16: return "Text: ";
    case 19: return "PSDN-Address: ";
    case 28: return "IP6 Address: ";
    default: return nullptr;
  }
}

}  // namespace

std::string RecordDetail(std::uint32_t preference, const std::string& host) {
  // The leading "0" makes the text at least two characters long, so taking the last two is always
  // valid.
  const auto padded = "0" + std::to_string(preference);
  return padded.substr(padded.size() - 2) + " - " + host;
}

std::string locationText(std::uint32_t latitude, std::uint32_t longitude) {
  return "lat/lon = " + coordinate(latitude, 'n', 's') + ", " + coordinate(longitude, 'e', 'w');
}

std::optional<std::string> recordReport(const DnsRecord& record, const ByteReader& reply) {
  if (const auto* text = std::get_if<std::string>(&record.data)) {
    const char* prefix = namedDataPrefix(record.type);
    return prefix ? prefix + *text : "Requested Record Available";
  }
  const auto start = std::get<std::size_t>(record.data);
  // dataLength came from a 16-bit field, so the cast never sees a negative value.
  return reportFromData(record.type, RecordData(reply, start, static_cast<std::size_t>(record.dataLength)));
}

}  // namespace vorna::dns
