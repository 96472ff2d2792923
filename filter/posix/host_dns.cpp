/*
 * Picks the DNS server from resolv.conf text line by line and returns the first nameserver value
 * that startup::isDottedQuad accepts, so IPv6 entries are passed over.
 */
#include "posix/host_dns.h"

#include "startup/host_info.h"

namespace vorna::posix {
namespace {

// The value of a "nameserver" line, or empty text for any other line.
std::string_view nameserverValue(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  line.remove_prefix(first);
  if (line.rfind("nameserver", 0) != 0 || line.size() <= 10 || (line[10] != ' ' && line[10] != '\t')) return {};
  line.remove_prefix(10);
  const auto value = line.find_first_not_of(" \t");
  if (value == std::string_view::npos) return {};
  line.remove_prefix(value);
  return line.substr(0, line.find_first_of(" \t\r#"));
}

}  // namespace

std::string firstIpv4Nameserver(std::string_view resolvConf) {
  std::size_t start = 0;
  while (start < resolvConf.size()) {
    auto end = resolvConf.find('\n', start);
    if (end == std::string_view::npos) end = resolvConf.size();
    const auto value = nameserverValue(resolvConf.substr(start, end - start));
    // For a last line without a LF, start passes the text's end and the loop stops.
    start = end + 1;
    if (startup::isDottedQuad(value)) return std::string(value);
  }
  return {};
}

}  // namespace vorna::posix
