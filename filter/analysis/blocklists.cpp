/*
 * Builds the names asked of the lists from the built-in suffix table or from typed zone names, and
 * reads the answers. A built-in zone lists an address on the "127.0.0" substring test. Any other
 * zone lists it on a 127.x.x.x address outside the refusal range. Zone names are compared and
 * keyed without regard to ASCII letter case.
 */
#include "analysis/blocklists.h"

#include "analysis/address_scan.h"
#include "text/ascii.h"

namespace vorna::analysis {
namespace {

// The longest reversed address with its ".": "255.255.255.255.".
constexpr std::size_t kLongestReversedAddress = 16;
// The 253-character name limit less the 16 of the longest reversed address leaves 237 characters
// for a typed zone.
constexpr std::size_t kLongestName = 253;
constexpr std::size_t kLongestLabel = 63;

bool isLabelCharacter(char c) {
  return text::isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
}

bool isLabel(std::string_view label) {
  // A hyphen may stand only inside a label, while an underscore is accepted anywhere, even first
  // or last.
  if (label.empty() || label.size() > kLongestLabel || label.front() == '-' || label.back() == '-') return false;
  for (const char c : label) {
    if (!isLabelCharacter(c)) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> builtInZones() {
  std::vector<std::string> zones;
  // substr(1) drops each suffix's leading ".", which zoneQueryName adds back.
  for (const auto suffix : kBlocklistZones) zones.emplace_back(suffix.substr(1));
  return zones;
}

bool isBuiltInZone(std::string_view zone) {
  for (const auto suffix : kBlocklistZones) {
    if (text::equalsIgnoreAsciiCase(suffix.substr(1), zone)) return true;
  }
  return false;
}

std::string zoneKey(std::string_view zone) {
  std::string key(zone);
  for (auto& c : key) c = text::toLowerAscii(c);
  return key;
}

std::optional<std::string> zoneNameOf(std::string_view typed) {
  auto name = text::trimBlanks(typed);
  if (name.starts_with('.')) name.remove_prefix(1);
  if (name.ends_with('.')) name.remove_suffix(1);
  if (name.empty() || name.size() > kLongestName - kLongestReversedAddress) return std::nullopt;
  std::size_t labels = 0;
  // On the last label dot is npos, so dot - start takes the rest of the name and the loop ends
  // after checking it. An empty label, as from "a..b", fails isLabel.
  for (std::size_t start = 0;;) {
    const auto dot = name.find('.', start);
    if (!isLabel(name.substr(start, dot - start))) return std::nullopt;
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  // A single label such as "example" is refused.
  if (labels < 2) return std::nullopt;
  return std::string(name);
}

std::string zoneQueryName(std::string_view address, std::string_view zone) {
  return reversedOctets(address) + "." + std::string(zone);
}

// at() throws std::out_of_range for a list number of 16 or more.
std::string blocklistQueryName(std::string_view address, std::size_t list) {
  return reversedOctets(address) + std::string(kBlocklistZones.at(list));
}

std::string guardQueryName(std::size_t list) { return blocklistQueryName("127.0.0.1", list); }

std::string guardQueryName(std::string_view zone) { return zoneQueryName("127.0.0.1", zone); }

bool isListedAnswer(const dns::Answer& answer) {
  return answer.kind == dns::AnswerKind::Address && answer.address.dotted().find("127.0.0") != std::string::npos;
}

std::optional<dns::Ipv4> refusalOf(const dns::Answer& answer) {
  const auto& a = answer.address.octets;
  if (answer.kind != dns::AnswerKind::Address || a[0] != 127 || a[1] != 255 || a[2] != 255) return std::nullopt;
  return answer.address;
}

bool listsAddress(const dns::Answer& answer, bool builtInZone) {
  if (builtInZone) return isListedAnswer(answer);
  return answer.kind == dns::AnswerKind::Address && answer.address.octets[0] == 127 && !refusalOf(answer);
}

}  // namespace vorna::analysis
