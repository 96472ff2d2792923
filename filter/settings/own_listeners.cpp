/*
 * pointsAtFilter combines the other three checks. An account counts as pointing at the filter only
 * when its port parses, the port is one of the filter's own, and the server text names loopback.
 */
#include "settings/own_listeners.h"

#include "text/ascii.h"

namespace vorna::settings {
namespace {

bool dottedDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos;
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text::equalsIgnoreAsciiCase(text.substr(text.size() - end.size()), end);
}

}  // namespace

bool isOwnPort(int port, int portOffset) {
  return port == kControlPort + portOffset ||
         (port >= kFirstLocalPort + portOffset && port <= kLastLocalPort + portOffset);
}

bool isLoopbackName(std::string_view server) {
  auto name = text::trimBlanks(server);
  // "[::1]" becomes "::1". The size test leaves a bare "[]" as it is.
  if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  // One trailing dot is dropped, as in "localhost.".
  if (name.ends_with('.')) name.remove_suffix(1);
  if (text::equalsIgnoreAsciiCase(name, "localhost") || endsWithIgnoringCase(name, ".localhost")) return true;
  // 127.0.0.0/8 (RFC 1122 3.2.1.3) in any dotted form the resolver takes ("127.1" too),
  // and 0.0.0.0, which reaches this machine.
  if (dottedDigits(name) && (name.starts_with("127.") || name.find_first_not_of("0.") == std::string_view::npos)) {
    return true;
  }
  if (name.starts_with("::ffff:") && dottedDigits(name.substr(7)) && name.substr(7).starts_with("127.")) return true;
  return name == "::1" || name == "0:0:0:0:0:0:0:1" || name == "::";
}

std::optional<int> portNumberOf(std::string_view text) {
  // The length limit keeps leadingNumber at five digits, at most 99999, before the range check.
  // "00080" is accepted as 80.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const auto value = static_cast<int>(text::leadingNumber(text));
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

bool pointsAtFilter(std::string_view server, std::string_view port) {
  const auto number = portNumberOf(text::trimBlanks(port));
  // The port is trimmed here and the server inside isLoopbackName. The default offset of 0 means
  // ports 7000 and 7501 to 7550.
  return number && isOwnPort(*number) && isLoopbackName(server);
}

}  // namespace vorna::settings
