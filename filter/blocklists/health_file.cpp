/*
 * Writes the blocklists' health as the text of VORNA.BLS and reads it back. healthFileText writes
 * the header line, the "taken" line and one tab-separated line per zone, each ended by a newline.
 * parseHealthFile splits the text into lines and hands each zone line to zoneOf, whose field
 * readers return nothing on a bad field. A single bad line rejects the whole file, so a reader
 * gets every zone or none.
 */
#include "blocklists/health_file.h"

#include <array>
#include <cstdio>
#include <vector>

#include "text/ascii.h"

namespace vorna::blocklists {
namespace {

using analysis::ZoneState;

constexpr std::string_view kFirstLine = "VORNA blocklist health 1";
constexpr std::string_view kTaken = "taken ";

// Used both ways: stateWord looks up by state and stateOf by word. A state missing here is written
// as "?", and the file then fails to read back.
constexpr std::array<std::pair<ZoneState, std::string_view>, 5> kStates{{
    {ZoneState::NotAsked, "not-asked"},
    {ZoneState::Answering, "answering"},
    {ZoneState::Silent, "silent"},
    {ZoneState::ListsEverything, "lists-everything"},
    {ZoneState::Refusing, "refusing"},
}};

std::string stateWord(ZoneState state) {
  for (const auto& [known, word] : kStates) {
    if (known == state) return std::string(word);
  }
  return "?";
}

std::optional<ZoneState> stateOf(std::string_view word) {
  for (const auto& [state, known] : kStates) {
    if (known == word) return state;
  }
  return std::nullopt;
}

std::string timeField(const std::optional<clock::LocalTime>& time) {
  return time ? clock::formatLogTimestamp(*time) : "-";
}

// "yyyy/mm/dd-hh:nn:ss"; the weekday is worked out from the date.
std::optional<clock::LocalTime> timeOf(std::string_view field) {
  // Exactly 19 characters, as in "2026/03/14-09:55:00". The trailing %c must then find nothing, so
  // a count of 7 means extra text and is refused.
  if (field.size() != 19) return std::nullopt;
  clock::LocalTime t;
  char tail = 0;
  const std::string text(field);
  if (std::sscanf(text.c_str(), "%4d/%2d/%2d-%2d:%2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second,
                  &tail) != 6) {
    return std::nullopt;
  }
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 || t.hour > 23 || t.minute > 59 || t.second > 59) {
    return std::nullopt;
  }
  return clock::addSeconds(t, 0);
}

std::optional<std::uint64_t> numberOf(std::string_view field) {
  // Digits only, at most 18 of them, so the value stays below 10^18 and fits 64 bits. An empty
  // field, a sign or a space is refused.
  if (field.empty() || field.size() > 18 || field.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(text::leadingNumber(field));
}

std::optional<dns::Ipv4> addressOf(std::string_view field) {
  dns::Ipv4 address;
  std::size_t start = 0;
  // The first three parts end at the next dot and the last takes the rest. So "1.2.3.4.5" fails
  // because its last part "4.5" is not digits, and "1..2.3" fails on the empty part.
  for (std::size_t i = 0; i < 4; ++i) {
    const auto end = i < 3 ? field.find('.', start) : field.size();
    if (end == std::string_view::npos) return std::nullopt;
    const auto number = numberOf(field.substr(start, end - start));
    if (!number || *number > 255) return std::nullopt;
    address.octets[i] = static_cast<std::uint8_t>(*number);
    start = end + 1;
  }
  return address;
}

// Always gives at least one field: an empty line gives one empty field, and "a\t\tb" gives three
// with an empty middle.
std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const auto end = line.find(separator, start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string_view::npos) return fields;
    start = end + 1;
  }
}

std::optional<analysis::ZoneHealth> zoneOf(std::string_view line) {
  const auto fields = split(line, '\t');
  if (fields.size() != 7 || fields[0].empty()) return std::nullopt;
  analysis::ZoneHealth health;
  health.zone = std::string(fields[0]);
  const auto state = stateOf(fields[1]);
  const auto answered = numberOf(fields[2]);
  const auto listed = numberOf(fields[3]);
  if (!state || !answered || !listed) return std::nullopt;
  health.state = *state;
  health.answered = *answered;
  health.listed = *listed;
  // "-" leaves the optional empty and counts as read; otherwise the parsed value is stored, and an
  // unreadable field fails the line.
  const auto optionalField = [](std::string_view field, auto parse, auto& into) {
    if (field == "-") return true;
    into = parse(field);
    return into.has_value();
  };
  if (!optionalField(fields[4], addressOf, health.refusal) || !optionalField(fields[5], timeOf, health.asideUntil) ||
      !optionalField(fields[6], timeOf, health.lastAnswer)) {
    return std::nullopt;
  }
  return health;
}

}  // namespace

std::string healthFileText(const analysis::BlocklistHealth& health) {
  std::string text = std::string(kFirstLine) + "\n" + std::string(kTaken) + clock::formatLogTimestamp(health.takenAt) + "\n";
  for (const auto& zone : health.zones) {
    text += zone.zone + "\t" + stateWord(zone.state) + "\t" + std::to_string(zone.answered) + "\t" +
            std::to_string(zone.listed) + "\t" + (zone.refusal ? zone.refusal->dotted() : "-") + "\t" +
            timeField(zone.asideUntil) + "\t" + timeField(zone.lastAnswer) + "\n";
  }
  return text;
}

std::optional<analysis::BlocklistHealth> parseHealthFile(std::string_view text) {
  // Every written line ends with a newline, so text without a final one is taken as cut short.
  // That newline is removed before splitting so it yields no empty line.
  if (!text.ends_with('\n')) return std::nullopt;
  auto lines = split(text.substr(0, text.size() - 1), '\n');
  // A file with the two heading lines and no zone lines reads as a health with no zones.
  if (lines.size() < 2 || lines[0] != kFirstLine || !lines[1].starts_with(kTaken)) return std::nullopt;
  const auto taken = timeOf(lines[1].substr(kTaken.size()));
  if (!taken) return std::nullopt;
  analysis::BlocklistHealth health{*taken, {}};
  for (std::size_t i = 2; i < lines.size(); ++i) {
    auto zone = zoneOf(lines[i]);
    if (!zone) return std::nullopt;
    health.zones.push_back(std::move(*zone));
  }
  return health;
}

}  // namespace vorna::blocklists
