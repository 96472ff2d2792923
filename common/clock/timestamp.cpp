#include <cstdio>

#include "clock/clock.h"

namespace vorna::clock {

std::string formatLogTimestamp(const LocalTime& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d-%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

}  // namespace vorna::clock
