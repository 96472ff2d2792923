#pragma once
// The release manifest: for each file of a release its size and SHA-256, the release's
// version, and the maker's signature over all of it. Narvel installs a file only when it
// matches its line here and the signature is the maker's.
//
//   NARVEL-MANIFEST 1
//   version 1.2.0
//   file <size in bytes> <SHA-256, 64 hex digits> <file name>
//   ...
//   signature <r then s, 128 hex digits>
//
// Lines end with LF. The signature covers every byte before its own line. The parser
// is pure and takes any bytes: what is not exactly this form is no manifest.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto.h"
#include "common/version/version_number.h"

namespace vorna::narvel {

inline constexpr const char* kManifestFileName = "Narvel.manifest";
inline constexpr std::size_t kMaxManifestBytes = 64 * 1024;

struct ManifestFile {
  std::string name;
  std::uint64_t size = 0;
  Sha256Digest sha256{};
};

struct Manifest {
  VersionNumber version;
  std::vector<ManifestFile> files;
  std::string signedText;  // the bytes the signature covers
  Signature signature{};

  // The file's line, names compared without regard to ASCII letter case as the system
  // compares them; null when the manifest does not name it.
  const ManifestFile* find(std::string_view name) const;
};

std::optional<Manifest> parseManifest(std::string_view bytes);

// Lower-case hexadecimal, two digits a byte.
std::string hexOf(const std::uint8_t* bytes, std::size_t size);
template <std::size_t N>
std::string hexOf(const std::array<std::uint8_t, N>& bytes) {
  return hexOf(bytes.data(), N);
}

// "1.2.0".
std::string versionText(const VersionNumber& version);

}  // namespace vorna::narvel
