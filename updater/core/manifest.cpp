/*
 * Parses the release manifest strictly, line by line, into a Manifest, and turns digests and
 * versions back into text. parseManifest reads the header, then the version line, then file lines
 * until the signature line; the bytes before that line become signedText for the signature check.
 * Small helpers check hex, decimal numbers, dotted versions and plain file names. Each helper
 * gives nullopt rather than a partial value, so any deviation from the form yields no manifest at
 * all.
 */
#include "core/manifest.h"

#include <algorithm>

#include "text/ascii.h"

namespace vorna::narvel {
namespace {

constexpr std::string_view kHeaderLine = "NARVEL-MANIFEST 1";
constexpr std::string_view kVersionKey = "version ";
constexpr std::string_view kFileKey = "file ";
constexpr std::string_view kSignatureKey = "signature ";
constexpr std::size_t kMaxNameBytes = 255;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> bytesOfHex(std::string_view hex) {
  // The length must be exactly two digits a byte, for example 64 hex digits for a 32-byte digest;
  // anything shorter or longer is refused.
  if (hex.size() != 2 * N) return std::nullopt;
  std::array<std::uint8_t, N> bytes{};
  for (std::size_t i = 0; i < N; ++i) {
    const int high = hexValue(hex[2 * i]);
    const int low = hexValue(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    // The first digit of each pair is the high nibble: "a5" gives 10 * 16 + 5 = 165.
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return bytes;
}

// Decimal digits only, no sign, no blank; nothing past the largest value.
std::optional<std::uint64_t> numberOf(std::string_view digits, std::uint64_t largest) {
  // Twenty digits is the most a 64-bit value can have, so longer input is refused before any
  // arithmetic; leading zeros within that length are accepted.
  if (digits.empty() || digits.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (!text::isAsciiDigit(c)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // value * 10 + digit stays within largest exactly when value <= (largest - digit) / 10. With
    // largest 999999999, value 99999999 and digit 9 give 99999999 <= 99999999, so the result is
    // 999999999; value 100000000 is refused.
    if (value > (largest - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<VersionNumber> versionOf(std::string_view text) {
  int fields[3] = {};
  for (int i = 0; i < 3; ++i) {
    const auto dot = i < 2 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    // The cap keeps every field within int, so the cast below cannot overflow.
    const auto number = numberOf(text.substr(0, dot), 999'999'999);
    if (!number) return std::nullopt;
    fields[i] = static_cast<int>(*number);
    text.remove_prefix(i < 2 ? dot + 1 : dot);
  }
  return VersionNumber{fields[0], fields[1], fields[2]};
}

// A plain file name: no folder, no device, nothing the system would read otherwise.
bool isPlainFileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  // The system cuts trailing dots and blanks; a leading blank is only a way to mislead.
  if (name.back() == '.' || name.back() == ' ' || name.front() == ' ') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Refuses control bytes, DEL and the characters the system reserves in names; bytes from 0x80
    // upward, as in UTF-8 names, pass.
    return byte < 0x20 || byte == 0x7f || c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|';
  });
}

std::optional<ManifestFile> fileOf(std::string_view rest) {
  const auto firstBlank = rest.find(' ');
  if (firstBlank == std::string_view::npos) return std::nullopt;
  const auto size = numberOf(rest.substr(0, firstBlank), UINT64_MAX);
  rest.remove_prefix(firstBlank + 1);
  // After the size must come 64 hex digits and a blank, then the name. An empty name passes this
  // length test but is refused by isPlainFileName below.
  if (!size || rest.size() < 65 || rest[64] != ' ') return std::nullopt;
  const auto digest = bytesOfHex<32>(rest.substr(0, 64));
  // The name is everything after the digest, so blanks inside it are kept.
  const auto name = rest.substr(65);
  if (!digest || !isPlainFileName(name)) return std::nullopt;
  return ManifestFile{std::string(name), *size, *digest};
}

}  // namespace

// This is a linear search that returns the first match; the parser refuses duplicate names, so
// there is never a second.
const ManifestFile* Manifest::find(std::string_view name) const {
  for (const auto& file : files) {
    if (text::equalsIgnoreAsciiCase(file.name, name)) return &file;
  }
  return nullptr;
}

std::optional<Manifest> parseManifest(std::string_view bytes) {
  // Anything over kMaxManifestBytes is refused unread.
  if (bytes.size() > kMaxManifestBytes) return std::nullopt;
  Manifest manifest;
  std::string_view rest = bytes;
  const auto nextLine = [&rest]() -> std::optional<std::string_view> {
    const auto end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const auto line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
  };
  // A first line that lacks its LF yields nullopt, which never equals the header, so the input is
  // refused.
  if (nextLine() != kHeaderLine) return std::nullopt;
  const auto versionLine = nextLine();
  if (!versionLine || !versionLine->starts_with(kVersionKey)) return std::nullopt;
  const auto version = versionOf(versionLine->substr(kVersionKey.size()));
  if (!version) return std::nullopt;
  manifest.version = *version;
  for (;;) {
    // This is computed before the signature line is consumed. It counts every byte up to and
    // including the LF that ends the last file line, which is exactly what the signature covers.
    const auto signedSize = bytes.size() - rest.size();
    if (rest.starts_with(kSignatureKey)) {
      // The last line; its LF may be missing, nothing may follow it.
      auto hex = rest.substr(kSignatureKey.size());
      // Only one trailing LF is stripped; any other byte after the signature changes the hex
      // length, so bytesOfHex refuses it.
      if (hex.ends_with('\n')) hex.remove_suffix(1);
      const auto signature = bytesOfHex<64>(hex);
      if (!signature) return std::nullopt;
      manifest.signature = *signature;
      manifest.signedText = std::string(bytes.substr(0, signedSize));
      return manifest;
    }
    const auto line = nextLine();
    // A blank line, a line without its LF, or a line with another key ends the parse with no
    // manifest. A signature line straight after the version is accepted, giving a manifest with no
    // files.
    if (!line || !line->starts_with(kFileKey)) return std::nullopt;
    auto file = fileOf(line->substr(kFileKey.size()));
    // Names are compared ignoring ASCII case, so "A.EXE" after "a.exe" also counts as a duplicate.
    if (!file || manifest.find(file->name) != nullptr) return std::nullopt;  // one line per file
    manifest.files.push_back(std::move(*file));
  }
}

std::string hexOf(const std::uint8_t* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    // The high nibble is written first, so 165 gives "a5".
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0f];
  }
  return hex;
}

std::string versionText(const VersionNumber& version) {
  // Fields are written without leading zeros, for example 1, 2, 0 gives "1.2.0".
  return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.revision);
}

}  // namespace vorna::narvel
