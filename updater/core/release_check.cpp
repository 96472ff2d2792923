/*
 * Decides whether a fetched manifest and a fetched file may be used: first the manifest's form,
 * signature and version, then a file's name, size and SHA-256 against its line.
 */
#include "core/release_check.h"

namespace vorna::narvel {

int compareVersions(const VersionNumber& a, const VersionNumber& b) {
  if (a.major != b.major) return a.major < b.major ? -1 : 1;
  if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
  if (a.revision != b.revision) return a.revision < b.revision ? -1 : 1;
  return 0;
}

std::variant<Manifest, ManifestProblem> acceptManifest(std::string_view bytes, const SignatureVerifier& verifier,
                                                       const std::optional<VersionNumber>& installed) {
  auto manifest = parseManifest(bytes);
  if (!manifest) return ManifestProblem::NotValid;
  // Verification runs over signedText, the exact bytes before the signature line, not over a text
  // rebuilt from the parsed fields.
  if (!verifier.verify(manifest->signedText, manifest->signature)) return ManifestProblem::NotSigned;
  // Checked after the signature: only the maker's word on the version counts.
  if (installed && compareVersions(manifest->version, *installed) < 0) return ManifestProblem::Older;
  return std::move(*manifest);
}

FileCheck checkFile(const Manifest& manifest, std::string_view name, std::uint64_t size, const Sha256Digest& sha256) {
  const auto* line = manifest.find(name);
  if (line == nullptr) return FileCheck::NotNamed;
  // Size is compared before the digest, so a file of the wrong size is reported as WrongSize even
  // when its hash also differs.
  if (line->size != size) return FileCheck::WrongSize;
  if (line->sha256 != sha256) return FileCheck::WrongHash;
  return FileCheck::Matches;
}

}  // namespace vorna::narvel
