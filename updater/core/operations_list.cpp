/*
 * Keeps the run's time-stamped lines and hands each new one to the listener. A state notification
 * is written only when no existing line already ends with its code in parentheses.
 */
#include "core/operations_list.h"

#include <cstdio>
#include <string_view>

#include "text/ascii.h"

namespace vorna::narvel {

std::string formatListTime(const clock::LocalTime& t) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d - %02d:%02d:%02d - ", t.day, t.month, t.year, t.hour, t.minute,
                t.second);
  return buffer;
}

void OperationsList::addLine(const std::string& text) {
  lines_.push_back(formatListTime(clock_.localNow()) + text);
  // An empty callback is allowed; the line is then only stored.
  if (lineAdded_) lineAdded_(lines_.back());
}

bool OperationsList::isNewState(int state) const {
  const auto mark = "(" + std::to_string(state) + ")";
  for (const auto& line : lines_) {
    std::string_view tail(line);
    // Only the last four characters are examined, after trimming blanks. "... (12)" yields "(12)",
    // and "... (3)" yields " (3)", which trims to "(3)".
    if (tail.size() > 4) tail.remove_prefix(tail.size() - 4);
    if (text::trimBlanks(tail) == mark) return false;
  }
  return true;
}

void OperationsList::showState(int state) {
  if (!isNewState(state)) return;
  if (const auto line = stateLine(state, texts_)) addLine(*line);
}

}  // namespace vorna::narvel
