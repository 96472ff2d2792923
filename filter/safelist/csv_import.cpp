/*
 * Finds the addresses in a CSV file's bytes. A leading byte-order mark is dropped, and text judged
 * to be UTF-8 is converted once through the caller's fromUtf8. The comma fields are then read in
 * order, trimmed, and kept when they look like addresses. isUtf8 walks the bytes one sequence at a
 * time through sequenceAt and fails at the first malformed one.
 */
#include "safelist/csv_import.h"

#include "settings/comma_fields.h"

namespace vorna::safelist {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The test is loose: "@." passes too, since nothing checks where the two signs stand.
bool looksLikeAddress(const std::string& field) {
  return field.find('@') != std::string::npos && field.find('.') != std::string::npos;
}

bool isAscii(std::string_view bytes) {
  for (unsigned char c : bytes) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Blanks and tabs around a field are no part of an address: one left at its end would
// never match a sender.
std::string trimmed(std::string_view field) {
  const auto first = field.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(field.substr(first, field.find_last_not_of(" \t") - first + 1));
}

// The length of the UTF-8 sequence at `at`, 0 when it is not a well-formed one.
std::size_t sequenceAt(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Only a three- or four-byte lead narrows this range: E0 and F0 refuse overlong forms, ED
  // refuses surrogates, and F4 refuses values past U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
  else return 0;
  // A sequence cut off by the end of the bytes counts as malformed.
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool isUtf8(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto length = sequenceAt(bytes, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::vector<std::string> importAddresses(std::string_view fileBytes, const FromUtf8& fromUtf8, std::size_t limit) {
  const bool marked = fileBytes.starts_with(kByteOrderMark);
  if (marked) fileBytes.remove_prefix(kByteOrderMark.size());
  std::string converted;
  // A marked file that is not valid UTF-8 keeps its bytes, minus the mark; plain ASCII without a
  // mark is never converted.
  if ((marked || !isAscii(fileBytes)) && isUtf8(fileBytes)) {
    converted = fromUtf8(fileBytes);
    fileBytes = converted;
  }
  std::vector<std::string> addresses;
  settings::CommaFieldReader reader(fileBytes);
  // The limit counts kept fields only, so skipped names never use it up; a limit of 0 returns
  // nothing.
  while (!reader.atEnd() && addresses.size() < limit) {
    auto field = trimmed(reader.next());
    if (looksLikeAddress(field)) addresses.push_back(std::move(field));
  }
  return addresses;
}

}  // namespace vorna::safelist
