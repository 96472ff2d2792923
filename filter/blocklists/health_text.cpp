/*
 * Turns a zone's health into the texts of the health and last-answer columns. baseText picks the
 * catalogue text for the state and fills in its values, and healthText adds the set-aside time.
 * Times go through timeText, measured against the day the health was taken.
 */
#include "blocklists/health_text.h"

#include <cstdio>

namespace vorna::blocklists {
namespace {

using analysis::ZoneState;
using language::Text;

std::string baseText(const analysis::ZoneHealth& health, language::Language language) {
  const auto text = [language](Text id) { return language::catalogue()(id, language); };
  switch (health.state) {
    case ZoneState::NotAsked: return text(Text::ZoneNotAsked);
    case ZoneState::Answering:
      // No share without answers: the plain answering text is used instead.
      if (health.answered == 0) return text(Text::ZoneAnswering);
      return language::withValues(text(Text::ZoneAnsweringShare),
                                    {sharePercent(health.listed, health.answered), std::to_string(health.listed),
                                     std::to_string(health.answered)});
    case ZoneState::Silent: return text(Text::ZoneSilent);
    case ZoneState::ListsEverything: return text(Text::ZoneListsEverything);
    case ZoneState::Refusing:
      // A refusing zone with no recorded code shows "?".
      return language::withValues(text(Text::ZoneRefusing), {health.refusal ? health.refusal->dotted() : "?"});
  }
  return {};
}

}  // namespace

std::string sharePercent(std::uint64_t listed, std::uint64_t answered) {
  if (answered == 0) return "0";
  // Adding half the divisor rounds halves up: 12 of 400 gives 2800 / 800 = 3, and 14 of 400 gives
  // 3200 / 800 = 4 (3.5%).
  const auto percent = (listed * 200 + answered) / (2 * answered);  // rounded
  // A share that is not nothing but rounds to 0, such as 1 of 400 ((200 + 400) / 800 = 0), shows
  // "<1".
  return percent == 0 && listed > 0 ? "<1" : std::to_string(percent);
}

std::string timeText(const clock::LocalTime& time, const clock::LocalTime& today, bool seconds) {
  char buffer[40];
  if (seconds) {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.hour, time.minute, time.second);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", time.hour, time.minute);
  }
  if (time.year == today.year && time.month == today.month && time.day == today.day) return buffer;
  char date[24];
  std::snprintf(date, sizeof date, "%04d/%02d/%02d ", time.year, time.month, time.day);
  return date + std::string(buffer);
}

std::string healthText(const analysis::ZoneHealth& health, const clock::LocalTime& takenAt, language::Language language) {
  auto shown = baseText(health, language);
  if (health.asideUntil) {
    const auto& setAsideUntil = language::catalogue()(Text::ZoneSetAsideUntil, language);
    // The set-aside time has no seconds, and it carries its date only when it falls on another day
    // than the one the health was taken.
    shown += ", " + language::withValues(setAsideUntil, {timeText(*health.asideUntil, takenAt, false)});
  }
  return shown;
}

std::string lastAnswerText(const analysis::ZoneHealth& health, const clock::LocalTime& takenAt) {
  return health.lastAnswer ? timeText(*health.lastAnswer, takenAt, true) : std::string();
}

}  // namespace vorna::blocklists
