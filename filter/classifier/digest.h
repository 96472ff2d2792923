#pragma once
// SHA-256 (FIPS 180-4), by which a learned message is known: the same text learned again
// is recognised, and learning it as the other kind finds what to move.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorna::classifier {

using Sha256 = std::array<std::uint8_t, 32>;
Sha256 sha256(std::string_view bytes);

// A learned message's key: the first half of the text's SHA-256, which keeps the store
// small and still leaves an accidental match out of reach.
using MessageDigest = std::array<std::uint8_t, 16>;
MessageDigest messageDigestOf(std::string_view readableText);

std::string toHex(const std::uint8_t* bytes, std::size_t size);

}  // namespace vorna::classifier
