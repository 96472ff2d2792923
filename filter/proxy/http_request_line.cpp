#include "proxy/http_request_line.h"

#include <cstddef>

namespace vorna::proxy {
namespace {

// The longest method of the registered ones is 16 letters (BASELINE-CONTROL); a browser
// sends a method outside the standard few only after a preflight OPTIONS request, which
// is a request line itself. A longer word is no method: the control command is one.
constexpr std::size_t kLongestMethod = 16;
// A request line still unended past this is taken for one: a page could otherwise hide
// the control command in a long URL.
constexpr std::size_t kLongestUnendedLine = 4096;

bool isTokenChar(char c) {  // RFC 9110 5.6.2 tchar
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (char special : std::string_view("!#$%&'*+-.^_`|~")) {
    if (c == special) return true;
  }
  return false;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

FirstLine classifyFirstLine(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isTokenChar(text[i])) ++i;
  if (i > kLongestMethod) return FirstLine::Other;
  if (i == text.size()) return FirstLine::NeedMore;
  if (i == 0 || text[i] != ' ') return FirstLine::Other;
  const std::size_t targetStart = ++i;
  while (i < text.size() && text[i] > ' ' && text[i] != '\x7f') ++i;
  if (i == text.size()) return i > kLongestUnendedLine ? FirstLine::Http : FirstLine::NeedMore;
  if (i == targetStart || text[i] != ' ') return FirstLine::Other;
  ++i;
  // "HTTP/" DIGIT "." DIGIT, then CR LF (or a bare LF).
  static constexpr std::string_view kVersion = "HTTP/0.0\r\n";
  for (std::size_t v = 0; v < kVersion.size(); ++v, ++i) {
    if (i == text.size()) return FirstLine::NeedMore;
    const char expected = kVersion[v];
    const char c = text[i];
    const bool matches = expected == '0' ? isDigit(c) : c == expected;
    if (matches) continue;
    if (expected == '\r' && c == '\n') return FirstLine::Http;
    return FirstLine::Other;
  }
  return FirstLine::Http;
}

}  // namespace vorna::proxy
