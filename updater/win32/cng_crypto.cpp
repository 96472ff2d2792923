// ReleaseCrypto through Windows' own CNG (bcrypt.dll).
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/crypto.h"

namespace vorna::narvel {
namespace {

// NTSTATUS errors have the high bit set, so they are negative; success and informational codes are
// not.
bool succeeded(NTSTATUS status) { return status >= 0; }

// Owns one CNG algorithm handle. get returns null when opening failed, and CngCrypto::importKey
// checks for that. Copying is deleted, so the handle is closed exactly once.
class Provider {
 public:
  explicit Provider(const wchar_t* algorithm) {
    if (!succeeded(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, 0))) handle_ = nullptr;
  }
  ~Provider() {
    if (handle_ != nullptr) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  Provider(const Provider&) = delete;
  Provider& operator=(const Provider&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class CngSha256 final : public Sha256 {
 public:
  explicit CngSha256(BCRYPT_ALG_HANDLE provider) {
    // A null hash_ makes add do nothing and finish return the all-zero digest.
    if (!succeeded(BCryptCreateHash(provider, &hash_, nullptr, 0, nullptr, 0, 0))) hash_ = nullptr;
  }
  ~CngSha256() override {
    if (hash_ != nullptr) BCryptDestroyHash(hash_);
  }
  void add(std::string_view bytes) override {
    while (hash_ != nullptr && !bytes.empty()) {
      // BCryptHashData takes a ULONG length, so large data goes in pieces of at most 2^30 bytes.
      const auto piece = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
      if (!succeeded(BCryptHashData(hash_, reinterpret_cast<PUCHAR>(const_cast<char*>(bytes.data())), piece, 0)))
        failed_ = true;
      bytes.remove_prefix(piece);
    }
  }
  // A hash the system could not compute is all zeros, which matches no file's line.
  Sha256Digest finish() override {
    Sha256Digest digest{};
    // fill(0) keeps the result all zeros even when BCryptFinishHash wrote part of it before
    // failing.
    if (hash_ == nullptr || failed_ || !succeeded(BCryptFinishHash(hash_, digest.data(), 32, 0))) digest.fill(0);
    return digest;
  }

 private:
  BCRYPT_HASH_HANDLE hash_ = nullptr;
  bool failed_ = false;
};

class CngCrypto final : public ReleaseCrypto {
 public:
  // Both providers open here; either may hold null, which importKey reports as a failure.
  CngCrypto() : sha256_(BCRYPT_SHA256_ALGORITHM), ecdsa_(BCRYPT_ECDSA_P256_ALGORITHM) {}
  ~CngCrypto() override {
    if (key_ != nullptr) BCryptDestroyKey(key_);
  }

  // Must succeed before start or verify is used; makeReleaseCrypto discards the object when it
  // fails.
  bool importKey(const PublicKey& key) {
    if (sha256_.get() == nullptr || ecdsa_.get() == nullptr) return false;
    // BCRYPT_ECCPUBLIC_BLOB: the header, then X and Y.
    std::vector<UCHAR> blob(sizeof(BCRYPT_ECCKEY_BLOB) + key.size());
    // The header names a P-256 public key and gives 32 bytes as the length of each coordinate.
    BCRYPT_ECCKEY_BLOB header{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
    std::memcpy(blob.data(), &header, sizeof header);
    std::memcpy(blob.data() + sizeof header, key.data(), key.size());
    return succeeded(BCryptImportKeyPair(ecdsa_.get(), nullptr, BCRYPT_ECCPUBLIC_BLOB, &key_, blob.data(),
                                         static_cast<ULONG>(blob.size()), 0));
  }

  std::unique_ptr<Sha256> start() const override { return std::make_unique<CngSha256>(sha256_.get()); }

  bool verify(std::string_view message, const Signature& signature) const override {
    // CNG verifies a digest, not a message, so the message is hashed here first with a fresh hash
    // object.
    CngSha256 hash(sha256_.get());
    hash.add(message);
    auto digest = hash.finish();
    // A failed hash gives the all-zero digest, which is refused before the key is used.
    if (digest == Sha256Digest{}) return false;
    // A copy, because BCryptVerifySignature takes a non-const pointer.
    auto rs = signature;
    // 0 for the key's signature; STATUS_INVALID_SIGNATURE (0xC000A000) for any other.
    return BCryptVerifySignature(key_, nullptr, digest.data(), static_cast<ULONG>(digest.size()), rs.data(),
                                 static_cast<ULONG>(rs.size()), 0) == 0;
  }

 private:
  Provider sha256_;
  Provider ecdsa_;
  BCRYPT_KEY_HANDLE key_ = nullptr;
};

}  // namespace

std::unique_ptr<ReleaseCrypto> makeReleaseCrypto(const PublicKey& key) {
  auto crypto = std::make_unique<CngCrypto>();
  if (!crypto->importKey(key)) return nullptr;
  return crypto;
}

}  // namespace vorna::narvel
