#pragma once
// What proving a release needs, as ports: SHA-256 and the check of the maker's ECDSA
// P-256 signature. Windows' own CNG does both in Narvel.exe; OpenSSL does them in the
// Linux build's tests and tools.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace vorna::narvel {

using Sha256Digest = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;  // r then s, 32 bytes each, big-endian
using PublicKey = std::array<std::uint8_t, 64>;  // the point's X then Y, 32 bytes each

// One SHA-256 computation, fed piece by piece.
class Sha256 {
 public:
  virtual ~Sha256() = default;
  virtual void add(std::string_view bytes) = 0;
  virtual Sha256Digest finish() = 0;
};

class HashFunction {
 public:
  virtual ~HashFunction() = default;
  virtual std::unique_ptr<Sha256> start() const = 0;
};

class SignatureVerifier {
 public:
  virtual ~SignatureVerifier() = default;
  // True only when signature is the key's ECDSA signature of SHA-256(message).
  virtual bool verify(std::string_view message, const Signature& signature) const = 0;
};

class ReleaseCrypto : public HashFunction, public SignatureVerifier {};

// The platform's implementation for the given public key: CNG on Windows, OpenSSL
// elsewhere. Nothing when the platform refuses the key.
std::unique_ptr<ReleaseCrypto> makeReleaseCrypto(const PublicKey& key);

}  // namespace vorna::narvel
