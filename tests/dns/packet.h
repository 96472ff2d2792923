/*
 * Packet collects bytes through chained calls, each appending in network byte order. It converts
 * to Bytes, so a chain can be passed wherever reply bytes are expected. reply() fixes the
 * identifier at 1, name() writes length-prefixed labels, and pointer() writes a compression
 * pointer. record() writes only what follows an owner name, so the caller writes the name or
 * pointer first. The free helpers build record data from the same methods.
 */
#pragma once
// Builds DNS replies field by field for tests (RFC 1035 4.1).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vorna::testing {

using Bytes = std::vector<std::uint8_t>;

class Packet {
 public:
  // Header: identifier, flags, and the four counts.
  Packet& header(std::uint16_t id, std::uint16_t flags, std::uint16_t qd, std::uint16_t an, std::uint16_t ns = 0,
                 std::uint16_t ar = 0) {
    u16(id).u16(flags).u16(qd).u16(an).u16(ns).u16(ar);
    return *this;
  }
  // A reply header with response code rcode (QR, RD, RA set).
  Packet& reply(std::uint8_t rcode, std::uint16_t qd, std::uint16_t an, std::uint16_t ns = 0, std::uint16_t ar = 0) {
    // The response code is ORed into the low bits of the flags, so rcode 3 gives 0x8183.
    return header(1, static_cast<std::uint16_t>(0x8180 | rcode), qd, an, ns, ar);
  }
  // Each dot-separated label is written as a length byte followed by its characters, and a zero
  // byte ends the name. For example, "bl.test" becomes 2 b l 4 t e s t 0, and an empty string
  // becomes just 0.
  Packet& name(const std::string& dotted) {
    std::size_t start = 0;
    while (start < dotted.size()) {
      auto dot = dotted.find('.', start);
      if (dot == std::string::npos) dot = dotted.size();
      bytes_.push_back(static_cast<std::uint8_t>(dot - start));
      bytes_.insert(bytes_.end(), dotted.begin() + static_cast<long>(start), dotted.begin() + static_cast<long>(dot));
      start = dot + 1;
    }
    bytes_.push_back(0);
    return *this;
  }
  // The top two bits mark a pointer and the low 14 bits hold the offset, so offset 12 gives
  // 0xC00C.
  Packet& pointer(std::uint16_t offset) { return u16(static_cast<std::uint16_t>(0xc000 | offset)); }
  // The question class is always 1 (IN).
  Packet& question(const std::string& qname, std::uint16_t type) { return name(qname).u16(type).u16(1); }
  // Type, class IN, TTL, then the data with its length.
  Packet& record(std::uint16_t type, const Bytes& data, std::uint32_t ttl = 3600) {
    // The length field is data.size() cut to 16 bits and is written before the data it counts.
    u16(type).u16(1).u32(ttl).u16(static_cast<std::uint16_t>(data.size()));
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return *this;
  }
  Packet& u8(std::uint8_t v) { bytes_.push_back(v); return *this; }
  // The high byte goes first, and u32 builds on this to write its high half first.
  Packet& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v >> 8)).u8(static_cast<std::uint8_t>(v)); }
  Packet& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v >> 16)).u16(static_cast<std::uint16_t>(v)); }
  Packet& raw(std::initializer_list<std::uint8_t> more) { bytes_.insert(bytes_.end(), more); return *this; }
  Packet& text(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); return *this; }

  const Bytes& bytes() const { return bytes_; }
  // Converting hands back a copy of the bytes, so the Packet can keep being used.
  operator Bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Record data helpers.
inline Bytes nameData(const std::string& dotted) { return Packet().name(dotted); }
// Each string gets a length byte in front, the form that TXT, HINFO, X25 and ISDN data use.
inline Bytes charStrings(std::initializer_list<std::string> strings) {
  Packet p;
  for (const auto& s : strings) p.u8(static_cast<std::uint8_t>(s.size())).text(s);
  return p;
}
// a is taken by value, so the result is a new vector with b appended and the caller's a is
// untouched.
inline Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace vorna::testing
