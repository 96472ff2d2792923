#include "blocklists/health_text.h"

#include <cstdio>

#include "classifier/teaching_command.h"

namespace vorna::blocklists {
namespace {

using analysis::ZoneState;

std::string baseText(const analysis::ZoneHealth& health, const Texts& text) {
  switch (health.state) {
    case ZoneState::NotAsked: return text(entries::kNotAsked);
    case ZoneState::Answering:
      if (health.answered == 0) return text(entries::kAnswering);
      return classifier::withValues(text(entries::kAnsweringShare),
                                    {sharePercent(health.listed, health.answered), std::to_string(health.listed),
                                     std::to_string(health.answered)});
    case ZoneState::Silent: return text(entries::kSilent);
    case ZoneState::ListsEverything: return text(entries::kListsEverything);
    case ZoneState::Refusing:
      return classifier::withValues(text(entries::kRefusing), {health.refusal ? health.refusal->dotted() : "?"});
  }
  return {};
}

}  // namespace

std::string sharePercent(std::uint64_t listed, std::uint64_t answered) {
  if (answered == 0) return "0";
  const auto percent = (listed * 200 + answered) / (2 * answered);  // rounded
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

std::string healthText(const analysis::ZoneHealth& health, const clock::LocalTime& takenAt, const Texts& text) {
  auto shown = baseText(health, text);
  if (health.asideUntil) {
    shown += ", " + classifier::withValues(text(entries::kSetAsideUntil), {timeText(*health.asideUntil, takenAt, false)});
  }
  return shown;
}

std::string lastAnswerText(const analysis::ZoneHealth& health, const clock::LocalTime& takenAt) {
  return health.lastAnswer ? timeText(*health.lastAnswer, takenAt, true) : std::string();
}

}  // namespace vorna::blocklists
