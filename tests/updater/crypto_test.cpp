// SHA-256 and the signature check of the platform (CNG under Wine, OpenSSL natively)
// against a release signed by scripts/sign-release.sh with the build's test key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/crypto.h"
#include "core/manifest.h"
#include "core/release_check.h"
#include "narvel_public_key.h"

namespace vorna::narvel::testing {
namespace {

namespace fsys = std::filesystem;

// Feeds the pieces in order to one running hash and returns the digest in hex, so whole and split
// input can be compared.
std::string hashOf(const HashFunction& hash, std::initializer_list<std::string_view> pieces) {
  auto sha = hash.start();
  for (const auto piece : pieces) sha->add(piece);
  return hexOf(sha->finish());
}

std::string contentsOf(const fsys::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The signed release's folder comes from the environment; when the variable is unset the result is
// an empty path.
fsys::path signedRelease() {
  const char* folder = std::getenv("NARVEL_TEST_RELEASE_DIR");
  return folder != nullptr ? fsys::path(folder) : fsys::path();
}

TEST(ReleaseCrypto, Sha256OfKnownTextsWholeOrInPieces) {
  const auto crypto = makeReleaseCrypto(kMakerPublicKey);
  ASSERT_TRUE(crypto);
  EXPECT_EQ(hashOf(*crypto, {}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hashOf(*crypto, {"abc"}), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Empty pieces and splits inside the text must not change the digest.
  EXPECT_EQ(hashOf(*crypto, {"a", "", "bc"}), hashOf(*crypto, {"abc"}));
  // A long input added in a single call.
  const std::string million(1'000'000, 'a');
  EXPECT_EQ(hashOf(*crypto, {million}), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(ReleaseCrypto, TheMakersSignatureAndTheFilesOfASignedReleaseCheckOut) {
  const auto folder = signedRelease();
  ASSERT_FALSE(folder.empty()) << "NARVEL_TEST_RELEASE_DIR names the signed release";
  const auto crypto = makeReleaseCrypto(kMakerPublicKey);
  ASSERT_TRUE(crypto);
  const auto text = contentsOf(folder / "Narvel.manifest");
  // Accepted as if version 1.2.3 were installed, so the release must not be older than that.
  const auto accepted = acceptManifest(text, *crypto, VersionNumber{1, 2, 3});
  ASSERT_TRUE(std::holds_alternative<Manifest>(accepted)) << text;
  const auto& manifest = std::get<Manifest>(accepted);
  ASSERT_EQ(manifest.files.size(), 3U);
  for (const auto& file : manifest.files) {
    // u8path turns the manifest's UTF-8 name into a path on each platform, so the accented name
    // opens too.
    const auto bytes = contentsOf(folder / fsys::u8path(file.name));
    auto sha = crypto->start();
    sha->add(bytes);
    EXPECT_EQ(checkFile(manifest, file.name, bytes.size(), sha->finish()), FileCheck::Matches) << file.name;
  }
  // One file's name is accented, given here as its UTF-8 bytes.
  EXPECT_NE(manifest.find("Citt\xc3\xa0.txt"), nullptr);
}

TEST(ReleaseCrypto, AnyChangeOrAnotherKeyFailsTheSignature) {
  const auto crypto = makeReleaseCrypto(kMakerPublicKey);
  ASSERT_TRUE(crypto);
  const auto manifest = parseManifest(contentsOf(signedRelease() / "Narvel.manifest"));
  ASSERT_TRUE(manifest);
  EXPECT_TRUE(crypto->verify(manifest->signedText, manifest->signature));
  auto text = manifest->signedText;
  // Turns the first digit of the signed version into 9, so the text no longer matches what was
  // signed.
  text[text.find("1.2.3")] = '9';
  EXPECT_FALSE(crypto->verify(text, manifest->signature)) << "another version";
  // Flipping the low bit of the first and last byte of each 32-byte half of the 64-byte signature
  // shows every part of it is checked.
  for (const std::size_t byte : {0, 31, 32, 63}) {
    auto signature = manifest->signature;
    signature[byte] ^= 0x01;
    EXPECT_FALSE(crypto->verify(manifest->signedText, signature)) << "signature byte " << byte;
  }
  // The curve's base point: a valid key, but not the maker's.
  const auto other = makeReleaseCrypto(
      {0x6b, 0x17, 0xd1, 0xf2, 0xe1, 0x2c, 0x42, 0x47, 0xf8, 0xbc, 0xe6, 0xe5, 0x63, 0xa4, 0x40, 0xf2,
       0x77, 0x03, 0x7d, 0x81, 0x2d, 0xeb, 0x33, 0xa0, 0xf4, 0xa1, 0x39, 0x45, 0xd8, 0x98, 0xc2, 0x96,
       0x4f, 0xe3, 0x42, 0xe2, 0xfe, 0x1a, 0x7f, 0x9b, 0x8e, 0xe7, 0xeb, 0x4a, 0x7c, 0x0f, 0x9e, 0x16,
       0x2b, 0xce, 0x33, 0x57, 0x6b, 0x31, 0x5e, 0xce, 0xcb, 0xb6, 0x40, 0x68, 0x37, 0xbf, 0x51, 0xf5});
  ASSERT_TRUE(other);
  // A well-formed key that is not the maker's must refuse the genuine signature.
  EXPECT_FALSE(other->verify(manifest->signedText, manifest->signature));
}

}  // namespace
}  // namespace vorna::narvel::testing
