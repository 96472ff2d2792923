#pragma once
// The parts of a message as RFC 5322 and RFC 2045-2047 write them: header fields
// (unfolded), Content-Type and Content-Disposition with their parameters, and the
// encodings of bodies and header words. Everything reads untrusted bytes and is bounded:
// a field, a parameter or a body never costs more than its own length.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorna::classifier {

struct HeaderField {
  std::string name;  // in lower case
  std::string value;  // unfolded, surrounding blanks removed
};

struct ParsedHeader {
  std::vector<HeaderField> fields;
  std::string_view body;  // what follows the blank line after the header (empty when none)
};

// The header of a message or of a MIME part. Lines end with LF or CR LF; a line that
// starts with a blank continues the field before it; a line that is no field (an mbox
// "From " line) is passed over. At most maxFields fields are kept.
ParsedHeader parseHeader(std::string_view entity, std::size_t maxFields = 256);

// The value of the first field of that (lower-case) name.
std::optional<std::string_view> fieldValue(const ParsedHeader& header, std::string_view name);

// A Content-Type or Content-Disposition value: its first word in lower case and its
// parameters (names in lower case, quotes removed; RFC 2231 "name*=charset''value"
// percent-decoded).
struct FieldParameters {
  std::string main;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string parameter(std::string_view name) const;
};
FieldParameters parseParameters(std::string_view value);

// Transfer encodings (RFC 2045 6): what cannot be decoded is passed over, never refused.
std::string decodeBase64(std::string_view text);
std::string decodeQuotedPrintable(std::string_view text);
// RFC 2047 encoded words ("=?charset?B?...?=", "=?charset?Q?...?="), decoded to their
// bytes; the charset's name is not applied (the text stays the bytes it names).
std::string decodeEncodedWords(std::string_view value);

}  // namespace vorna::classifier
