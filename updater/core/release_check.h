#pragma once
// What Narvel accepts: a manifest in the right form, signed with the maker's key, of a
// version not older than the one installed; a file whose size and SHA-256 are its line's.
#include <optional>
#include <string_view>
#include <variant>

#include "core/crypto.h"
#include "core/manifest.h"

namespace vorna::narvel {

enum class ManifestProblem {
  Missing,    // none could be fetched
  NotValid,   // not in the manifest's form
  NotSigned,  // the signature is not the maker's
  Older,      // a signed release older than the one installed: no going back to it
};

// The manifest when it can be trusted; why not otherwise. installed: the version now in
// use, when it is known.
std::variant<Manifest, ManifestProblem> acceptManifest(std::string_view bytes, const SignatureVerifier& verifier,
                                                       const std::optional<VersionNumber>& installed);

// Versions compared field by field: negative, zero or positive as a is older, equal or
// newer.
int compareVersions(const VersionNumber& a, const VersionNumber& b);

enum class FileCheck { Matches, NotNamed, WrongSize, WrongHash };

FileCheck checkFile(const Manifest& manifest, std::string_view name, std::uint64_t size, const Sha256Digest& sha256);

}  // namespace vorna::narvel
