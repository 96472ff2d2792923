/*
 * Adds seconds to a local time by turning its date into a day count since 1970-01-01, working in
 * whole seconds, and turning the result back into a date and time. The weekday is then derived
 * from the new day count. It also formats the log's time stamps.
 */
#include <cstdio>

#include "clock/clock.h"

namespace vorna::clock {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back
// (H. Hinnant's days_from_civil and civil_from_days).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day falls at its end.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<long long>(yoe) + era * 400 + (month <= 2));
}

}  // namespace

LocalTime addSeconds(const LocalTime& t, long long seconds) {
  constexpr long long kDay = 86400;
  const long long days = daysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  long long total = days * kDay + t.hour * 3600LL + t.minute * 60LL + t.second + seconds;
  long long newDays = total / kDay;
  long long rest = total % kDay;
  // Division truncates toward zero, so a total of -1 second first gives day 0 and a rest of -1.
  // This step turns that into day -1 at 23:59:59.
  if (rest < 0) {
    rest += kDay;
    --newDays;
  }
  LocalTime later;
  civilFromDays(newDays, later.year, later.month, later.day);
  later.hour = static_cast<int>(rest / 3600);
  later.minute = static_cast<int>(rest % 3600 / 60);
  later.second = static_cast<int>(rest % 60);
  // The remainder of a negative day count is negative, hence the added 7: day -1 gives (-1 + 7 +
  // 4) % 7 = 3, a Wednesday.
  later.weekday = static_cast<int>(((newDays % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return later;
}

std::string formatLogTimestamp(const LocalTime& t) {
  char buffer[32];
  // Fields outside their ranges widen the text, and snprintf cuts it at the buffer's 31
  // characters.
  std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d-%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buffer;
}

}  // namespace vorna::clock
