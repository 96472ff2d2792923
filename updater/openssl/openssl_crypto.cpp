// ReleaseCrypto through OpenSSL, for the Linux build's tests and tools.
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <vector>

#include "core/crypto.h"

namespace vorna::narvel {
namespace {

// SubjectPublicKeyInfo of a P-256 key up to its uncompressed point: X and Y follow.
constexpr std::uint8_t kP256KeyInfoPrefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce,
                                               0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d,
                                               0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};

// SHA-256 through one EVP digest context, created and initialised at construction and freed at
// destruction. Each add feeds the context, and finish writes the result into the digest array.
class OpenSslSha256 final : public Sha256 {
 public:
  OpenSslSha256() : context_(EVP_MD_CTX_new()) { EVP_DigestInit_ex(context_, EVP_sha256(), nullptr); }
  ~OpenSslSha256() override { EVP_MD_CTX_free(context_); }
  void add(std::string_view bytes) override { EVP_DigestUpdate(context_, bytes.data(), bytes.size()); }
  Sha256Digest finish() override {
    Sha256Digest digest{};
    unsigned int size = 0;
    // size receives the byte count written and is not read afterwards.
    EVP_DigestFinal_ex(context_, digest.data(), &size);
    return digest;
  }

 private:
  EVP_MD_CTX* context_;
};

// Verifies release signatures with one P-256 public key, which this object owns and frees at its
// end.
class OpenSslCrypto final : public ReleaseCrypto {
 public:
  explicit OpenSslCrypto(EVP_PKEY* key) : key_(key) {}
  ~OpenSslCrypto() override { EVP_PKEY_free(key_); }

  std::unique_ptr<Sha256> start() const override { return std::make_unique<OpenSslSha256>(); }

  // signature holds r and s as two 32-byte big-endian numbers, r first, as the offsets below read
  // them.
  bool verify(std::string_view message, const Signature& signature) const override {
    // OpenSSL takes the signature as DER: SEQUENCE { INTEGER r, INTEGER s }.
    ECDSA_SIG* pair = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(signature.data(), 32, nullptr);
    BIGNUM* s = BN_bin2bn(signature.data() + 32, 32, nullptr);
    // ECDSA_SIG_set0 takes ownership of r and s only when it succeeds, so on any failure each one
    // is freed separately; the OpenSSL free functions accept null.
    if (pair == nullptr || r == nullptr || s == nullptr || ECDSA_SIG_set0(pair, r, s) != 1) {
      BN_free(r);
      BN_free(s);
      ECDSA_SIG_free(pair);
      return false;
    }
    unsigned char* der = nullptr;
    const int derSize = i2d_ECDSA_SIG(pair, &der);
    // der now holds its own encoding, so the pair can be freed before verifying.
    ECDSA_SIG_free(pair);
    if (derSize <= 0) return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // EVP_DigestVerify hashes message with SHA-256 itself, so the message is passed, not its
    // digest. A failure at any step gives false.
    const bool good = context != nullptr &&
                      EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key_) == 1 &&
                      EVP_DigestVerify(context, der, static_cast<std::size_t>(derSize),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
    EVP_MD_CTX_free(context);
    OPENSSL_free(der);
    return good;
  }

 private:
  EVP_PKEY* key_;
};

}  // namespace

// Rebuilds a DER SubjectPublicKeyInfo from the fixed prefix followed by the key's bytes, then lets
// OpenSSL parse it; the parse also rejects a point that is not on the curve.
std::unique_ptr<ReleaseCrypto> makeReleaseCrypto(const PublicKey& key) {
  std::vector<unsigned char> info(std::begin(kP256KeyInfoPrefix), std::end(kP256KeyInfoPrefix));
  info.insert(info.end(), key.begin(), key.end());
  const unsigned char* read = info.data();
  // d2i_PUBKEY advances read past what it parsed; the returned key does not refer to info, which
  // is freed on return.
  EVP_PKEY* parsed = d2i_PUBKEY(nullptr, &read, static_cast<long>(info.size()));
  if (parsed == nullptr) return nullptr;  // not a point of the curve
  return std::make_unique<OpenSslCrypto>(parsed);
}

}  // namespace vorna::narvel
