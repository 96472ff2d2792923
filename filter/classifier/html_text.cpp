/*
 * Turns HTML into the words a reader sees, in one pass over the input. Runs of text are copied
 * whole, character references are decoded to UTF-8, comments and the contents of script and style
 * are skipped, and each tag is dropped. A dropped tag leaves a blank unless it is an inline tag.
 * Opening tags also give up their href and src values as separate words. The output stops growing
 * at the limit.
 */
#include "classifier/html_text.h"

#include <algorithm>
#include <array>
#include <optional>

#include "text/ascii.h"

namespace vorna::classifier {
namespace {

// Tags a reader sees as no break between words: dropping them joins what they split
// ("<b>V</b>iagra" reads "Viagra"). Every other tag stands for a blank.
constexpr std::array<std::string_view, 12> kInlineTags = {"a", "b", "i", "u", "font", "span", "em", "strong",
                                                          "small", "big", "sub", "sup"};

// Tag names are short: a loop compares them faster than a call to memcmp does.
bool isTagName(std::string_view name, std::string_view tag) {
  if (name.size() != tag.size()) return false;
  for (std::size_t i = 0; i < tag.size(); ++i) {
    if (name[i] != tag[i]) return false;
  }
  return true;
}

// Expects the name already lowercased, as appendHtmlText does before asking.
bool isInlineTag(std::string_view name) {
  return std::any_of(kInlineTags.begin(), kInlineTags.end(), [&](std::string_view tag) { return isTagName(name, tag); });
}

// The '!' lets "<!DOCTYPE" read as a tag name, so it is dropped like any other tag.
bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '!';
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text::equalsIgnoreAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Compares each lowered character of text with needle as given, so needle must be lowercase and
// not empty.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t at = from; at + needle.size() <= text.size(); ++at) {
    if (text::toLowerAscii(text[at]) == needle[0] && startsWithIgnoringCase(text.substr(at), needle)) return at;
  }
  return std::string_view::npos;
}

// Encodes one code point as UTF-8: 0x20AC becomes E2 82 AC, and a value from 0x110000 up appends
// nothing.
void appendUtf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x110000) {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A character reference ("&amp;", "&#65;", "&#x41;") at the start of text: its length,
// with what it stands for appended to out; nothing when it is none.
std::optional<std::size_t> characterReference(std::string_view text, std::string& out) {
  // The ';' must fall within the first 12 bytes and leave a name of at least one character, so
  // "&;" or a lone '&' is no reference.
  const auto semicolon = text.substr(0, 12).find(';');
  if (semicolon == std::string_view::npos || semicolon < 2) return std::nullopt;
  const auto name = text.substr(1, semicolon - 1);
  // Numeric: "&#65;" gives the digits "65" and code 65, appended as "A"; "&#x41;" reads the same
  // value in hex.
  if (name[0] == '#') {
    std::uint32_t code = 0;
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const auto digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    for (const char c : digits) {
      int v = -1;
      if (c >= '0' && c <= '9') v = c - '0';
      else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
      else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
      if (v < 0) return std::nullopt;
      code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
      // Checked after each digit, so a long run of digits is refused before the value could
      // overflow.
      if (code > 0x10FFFF) return std::nullopt;
    }
    appendUtf8(out, code);
    return semicolon + 1;
  }
  struct Named {
    std::string_view name;
    std::uint32_t code;
  };
  // A no-break space becomes a plain blank, so it splits words like any other space.
  static constexpr Named kNamed[] = {{"amp", '&'},   {"lt", '<'},    {"gt", '>'},     {"quot", '"'},
                                     {"apos", '\''}, {"nbsp", ' '},  {"copy", 0xA9},  {"reg", 0xAE},
                                     {"euro", 0x20AC}, {"pound", 0xA3}, {"trade", 0x2122}};
  for (const auto& named : kNamed) {
    if (text::equalsIgnoreAsciiCase(name, named.name)) {
      appendUtf8(out, named.code);
      return semicolon + 1;
    }
  }
  return std::nullopt;
}

// The value of an attribute (href=, src=) within a tag, quoted or not.
void appendAttributeValues(std::string_view tag, std::string_view attribute, std::string& out) {
  std::size_t at = 0;
  while ((at = findIgnoringCase(tag, attribute, at)) != std::string_view::npos) {
    // Only a whole attribute name: "xhref=" is not "href=".
    const bool whole = at == 0 || !isNameChar(tag[at - 1]);
    // Moves past the match either way, so a partial name does not stop the search for a later
    // whole one.
    at += attribute.size();
    if (!whole) continue;
    while (at < tag.size() && (tag[at] == ' ' || tag[at] == '\t' || tag[at] == '\r' || tag[at] == '\n')) ++at;
    std::size_t end = 0;
    // A quoted value runs to the matching quote, or to the tag's end if there is none; an unquoted
    // one runs to the next blank. Either way it goes out with a blank on each side, so
    // href='a.html' adds " a.html ".
    if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
      end = tag.find(tag[at], at + 1);
      ++at;
    } else {
      end = tag.find_first_of(" \t\r\n>", at);
    }
    if (end == std::string_view::npos) end = tag.size();
    out += ' ';
    out += tag.substr(at, end - at);
    out += ' ';
    at = end;
  }
}

}  // namespace

void appendHtmlText(std::string_view html, std::string& out, std::size_t limit) {
  std::size_t i = 0;
  // The limit is checked only between steps, so one text run or attribute value can carry out past
  // it; the cut after the loop brings it back.
  while (i < html.size() && out.size() < limit) {
    const char c = html[i];
    if (c == '&') {
      if (const auto used = characterReference(html.substr(i), out)) {
        i += *used;
        continue;
      }
      // An '&' that starts no reference is kept as it is.
      out += c;
      ++i;
      continue;
    }
    if (c != '<') {
      // The text up to the next tag or reference, at once.
      auto end = i + 1;
      while (end < html.size() && html[end] != '<' && html[end] != '&') ++end;
      out.append(html.substr(i, end - i));
      i = end;
      continue;
    }
    if (i + 3 < html.size() && html[i + 1] == '!' && html[i + 2] == '-' && html[i + 3] == '-') {  // "<!--"
      const auto close = html.find("-->", i + 4);
      // A comment with no end swallows the rest of the input.
      i = close == std::string_view::npos ? html.size() : close + 3;
      continue;
    }
    const auto gt = html.find('>', i + 1);
    std::size_t nameStart = i + 1;
    if (nameStart < html.size() && html[nameStart] == '/') ++nameStart;
    std::size_t nameEnd = nameStart;
    while (nameEnd < html.size() && isNameChar(html[nameEnd])) ++nameEnd;
    // In "a < b" no name follows the '<', so the '<' is copied as text.
    if (gt == std::string_view::npos || nameEnd == nameStart) {  // a "<" that opens no tag
      out += c;
      ++i;
      continue;
    }
    std::string name(html.substr(nameStart, nameEnd - nameStart));
    for (auto& ch : name) ch = text::toLowerAscii(ch);
    const auto tag = html.substr(nameEnd, gt - nameEnd);
    i = gt + 1;
    // This is true only when the name start was moved past a '/'.
    const bool closing = html[nameStart - 1] == '/';
    const bool script = isTagName(name, "script");
    // Everything up to the '>' of the matching end tag is skipped, and the whole element leaves a
    // single blank; with no end tag, the rest of the input goes.
    if (!closing && (script || isTagName(name, "style"))) {
      const auto end = findIgnoringCase(html, script ? "</script" : "</style", i);
      const auto endGt = end == std::string_view::npos ? end : html.find('>', end);
      i = endGt == std::string_view::npos ? html.size() : endGt + 1;
      out += ' ';
      continue;
    }
    if (!isInlineTag(name)) out += ' ';
    // Only opening tags give up their link and image addresses.
    if (!closing) {
      appendAttributeValues(tag, "href=", out);
      appendAttributeValues(tag, "src=", out);
    }
  }
  if (out.size() > limit) out.resize(limit);
}

}  // namespace vorna::classifier
