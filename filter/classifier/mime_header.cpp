/*
 * Parses the header of a message or MIME part into lower-cased, unfolded fields and the body after
 * it. It also splits Content-Type style values into a main word and parameters, and decodes
 * base64, quoted-printable and RFC 2047 encoded words. Input is taken as string_view, and a
 * malformed piece is copied through or skipped, never refused. hexValue and base64Value return -1
 * outside their alphabets, and every caller checks for that before using the value.
 */
#include "classifier/mime_header.h"

#include "text/ascii.h"

namespace vorna::classifier {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = text::toLowerAscii(c);
  return out;
}

// A field name: printable characters other than the colon and the blank (RFC 5322 3.6.8).
std::optional<std::size_t> fieldNameEnd(std::string_view line) {
  // Returns the colon's index, e.g. 7 for "Subject: x". No colon, a leading colon, or a space,
  // control or non-ASCII byte before it gives nullopt.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c == ':') return i == 0 ? std::nullopt : std::optional<std::size_t>(i);
    if (c <= 32 || c >= 127) return std::nullopt;
  }
  return std::nullopt;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// "%" with two hex digits becomes that byte, e.g. "a%20b" gives "a b"; a "%" without them is kept.
std::string percentDecoded(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The Q encoding of RFC 2047 4.2: quoted-printable with "_" for the blank.
std::string decodeQ(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // "_" always means a blank here, so "a_b" gives "a b"; a lone "=" is kept.
    if (s[i] == '_') {
      out += ' ';
    } else if (s[i] == '=' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace

ParsedHeader parseHeader(std::string_view entity, std::size_t maxFields) {
  ParsedHeader header;
  std::size_t at = 0;
  bool continuing = false;  // the field before may go on on the next line
  while (at < entity.size()) {
    const auto newline = entity.find('\n', at);
    const auto end = newline == std::string_view::npos ? entity.size() : newline + 1;
    auto line = entity.substr(at, end - at);
    at = end;
    const auto content = trim(line);
    // A line empty after trimming ends the header unless it starts with a blank, and the body
    // starts on the next line. A line of blanks only counts as an empty continuation.
    if (content.empty() && (line.empty() || !isBlank(line.front()))) {
      header.body = entity.substr(at);
      return header;
    }
    // A folded line is joined to the last field with one space, e.g. "Subject: a" then " b" gives
    // "a b". It is dropped when the line before was no field or was over maxFields.
    if (isBlank(line.front())) {
      if (continuing && !header.fields.empty() && !content.empty()) {
        auto& value = header.fields.back().value;
        if (!value.empty()) value += ' ';
        value += content;
      }
      continue;
    }
    const auto nameEnd = fieldNameEnd(line);
    // Fields past maxFields are dropped along with their continuation lines, but the loop goes on
    // so the body is still found.
    continuing = nameEnd.has_value() && header.fields.size() < maxFields;
    if (!continuing) continue;
    header.fields.push_back({lower(line.substr(0, *nameEnd)), std::string(trim(line.substr(*nameEnd + 1)))});
  }
  return header;  // the header ran to the end: no body
}

// Names are compared exactly, so the name asked for must be lower case like the stored names. Of
// repeated fields, only the first is seen.
std::optional<std::string_view> fieldValue(const ParsedHeader& header, std::string_view name) {
  for (const auto& field : header.fields) {
    if (field.name == name) return std::string_view(field.value);
  }
  return std::nullopt;
}

std::string FieldParameters::parameter(std::string_view name) const {
  for (const auto& [key, value] : parameters) {
    if (key == name) return value;
  }
  return {};
}

FieldParameters parseParameters(std::string_view value) {
  FieldParameters result;
  auto semicolon = value.find(';');
  result.main = lower(trim(value.substr(0, semicolon)));
  while (semicolon != std::string_view::npos) {
    auto rest = value.substr(semicolon + 1);
    const auto equals = rest.find('=');
    if (equals == std::string_view::npos) break;
    auto name = lower(trim(rest.substr(0, equals)));
    rest = rest.substr(equals + 1);
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    std::string parameter;
    // A quoted value runs to the next quote, with no escapes. The next ";" is searched after that
    // quote, so a ";" inside quotes does not split. value becomes rest because semicolon is an
    // index into rest.
    if (!rest.empty() && rest.front() == '"') {
      const auto close = rest.find('"', 1);
      parameter = std::string(rest.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
      semicolon = close == std::string_view::npos ? close : rest.find(';', close);
      value = rest;
    } else {
      semicolon = rest.find(';');
      parameter = std::string(trim(rest.substr(0, semicolon)));
      value = rest;
    }
    // RFC 2231: name*=charset'language'percent-encoded, name*0=... pieces taken as they come.
    if (const auto star = name.find('*'); star != std::string::npos) {
      // name*, name*0 and name*1* all reduce to name. A trailing "*" marks a
      // charset'language'value piece, whose text up to the second quote is dropped before
      // percent-decoding.
      const bool encoded = name.back() == '*';
      name.resize(star);
      if (encoded) {
        const auto quote = parameter.find('\'');
        const auto second = quote == std::string::npos ? quote : parameter.find('\'', quote + 1);
        if (second != std::string::npos) parameter.erase(0, second + 1);
        parameter = percentDecoded(parameter);
      }
      bool joined = false;
      // A piece whose base name is already kept is appended to it, so title*0="ab"; title*1="cd"
      // gives title "abcd". The first piece finds none and is added below.
      for (auto& [key, existing] : result.parameters) {
        if (key == name) {
          existing += parameter;
          joined = true;
        }
      }
      if (joined) continue;
    }
    result.parameters.emplace_back(std::move(name), std::move(parameter));
  }
  return result;
}

// Each alphabet character adds 6 bits, and each full 8 bits gives a byte, so 4 characters make 3
// bytes. Line breaks and other characters outside the alphabet are skipped, and the first "=" ends
// decoding. Fewer than 8 leftover bits are dropped, so 2 characters before "==" give one byte.
std::string decodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int held = 0;
  for (const char c : text) {
    if (c == '=') break;
    const int v = base64Value(c);
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    held += 6;
    if (held >= 8) {
      held -= 8;
      out += static_cast<char>((bits >> held) & 0xFF);
    }
  }
  return out;
}

std::string decodeQuotedPrintable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '=') {
      out += c;
      continue;
    }
    if (i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
      continue;
    }
    // A soft line break: "=" and blanks at the end of a line join it to the next.
    std::size_t j = i + 1;
    while (j < text.size() && isBlank(text[j])) ++j;
    if (j < text.size() && text[j] == '\r') ++j;
    if (j < text.size() && text[j] == '\n') {
      i = j;
      continue;
    }
    // An "=" followed only by blanks up to the end of the text is dropped, blanks included.
    if (j >= text.size()) break;
    out += c;  // a lone "=" stays as it is
  }
  return out;
}

// Example: "=?x?Q?a?= =?x?Q?b?=" gives "ab", while "x =?x?Q?a?=" keeps its blank as "x a".
std::string decodeEncodedWords(std::string_view value) {
  std::string out;
  std::size_t at = 0;
  bool afterWord = false;  // blanks between two encoded words are dropped (RFC 2047 6.2)
  while (at < value.size()) {
    const auto start = value.find("=?", at);
    if (start == std::string_view::npos) {
      out += value.substr(at);
      break;
    }
    const auto q1 = value.find('?', start + 2);
    const auto q2 = q1 == std::string_view::npos ? q1 : value.find('?', q1 + 1);
    const auto end = q2 == std::string_view::npos ? q2 : value.find("?=", q2 + 1);
    // The encoding must be exactly one character between the second and third "?". Anything else,
    // or no closing "?=", copies "=?" as plain text and searches again just after it.
    if (end == std::string_view::npos || q2 != q1 + 2) {
      out += value.substr(at, start + 2 - at);
      at = start + 2;
      afterWord = false;
      continue;
    }
    const auto between = value.substr(at, start - at);
    if (!(afterWord && trim(between).empty())) out += between;
    const char encoding = text::toLowerAscii(value[q1 + 1]);
    const auto payload = value.substr(q2 + 1, end - q2 - 1);
    if (encoding == 'b') {
      out += decodeBase64(payload);
    } else if (encoding == 'q') {
      out += decodeQ(payload);
    } else {
      // An unknown encoding letter leaves the word as it was, yet it still counts as a word for
      // dropping the blanks after it.
      out += value.substr(start, end + 2 - start);
    }
    at = end + 2;
    afterWord = true;
  }
  return out;
}

}  // namespace vorna::classifier
