#pragma once
// Every read of a DNS reply goes through this reader: positions are checked against the
// received bytes, so a malformed reply can never be read past its end.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vorna::dns {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  bool has(std::size_t position, std::size_t count) const {
    return position <= bytes_.size() && count <= bytes_.size() - position;
  }
  std::optional<std::uint8_t> u8(std::size_t position) const {
    if (!has(position, 1)) return std::nullopt;
    return bytes_[position];
  }
  // Big-endian, as every number in a DNS message (RFC 1035 2.3.2).
  std::optional<std::uint16_t> u16(std::size_t position) const {
    if (!has(position, 2)) return std::nullopt;
    return static_cast<std::uint16_t>(bytes_[position] << 8 | bytes_[position + 1]);
  }
  std::optional<std::uint32_t> u32(std::size_t position) const {
    if (!has(position, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(bytes_[position]) << 24 | static_cast<std::uint32_t>(bytes_[position + 1]) << 16 |
           static_cast<std::uint32_t>(bytes_[position + 2]) << 8 | bytes_[position + 3];
  }
  // count bytes as characters, one byte each.
  std::optional<std::string> text(std::size_t position, std::size_t count) const {
    if (!has(position, count)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(bytes_.data() + position), count);
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

}  // namespace vorna::dns
