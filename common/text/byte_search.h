#pragma once
// The first occurrence of a byte. The C library's memchr is a plain byte loop in some
// runtimes (Wine's msvcrt, which VORNA.exe runs on), and the proxy looks for line feeds
// through every byte of every message: there the search goes eight bytes at a time;
// elsewhere memchr is the fastest there is.
#include <bit>
#include <cstdint>
#include <cstring>

namespace vorna::text {

inline const char* findByteEightAtATime(const char* from, const char* end, char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  static_assert(std::endian::native == std::endian::little);
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
  for (; end - from >= 8; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, from, sizeof word);
    const auto x = word ^ pattern;  // a zero byte where the byte is
    // The lowest flagged byte is the first zero byte (flags above it may be false).
    if (const auto zero = (x - kOnes) & ~x & kHighs) return from + (std::countr_zero(zero) >> 3);
  }
  for (; from < end; ++from) {
    if (*from == byte) return from;
  }
  return nullptr;
}

inline const char* findByte(const char* from, const char* end, char byte) {
#ifdef _WIN32
  return findByteEightAtATime(from, end, byte);
#else
  return static_cast<const char*>(std::memchr(from, static_cast<unsigned char>(byte), static_cast<std::size_t>(end - from)));
#endif
}

}  // namespace vorna::text
