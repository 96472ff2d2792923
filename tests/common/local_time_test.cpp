/*
 * Checks addSeconds across a minute and an hour, a year end, a leap day, a step back over a month
 * end, and zero. The seventh field is the weekday, with Sunday as 0, and it rolls with the date.
 */
#include <gtest/gtest.h>

#include "clock/clock.h"

namespace vorna::testing {
namespace {

TEST(LocalTime, SecondsAddedByTheCalendar) {
  using clock::LocalTime;
  struct Case {
    LocalTime from;
    long long seconds;
    LocalTime to;
  };
  const Case cases[] = {
      {{2026, 3, 14, 9, 55, 0, 6}, 600, {2026, 3, 14, 10, 5, 0, 6}},
      {{2026, 12, 31, 23, 59, 30, 4}, 45, {2027, 1, 1, 0, 0, 15, 5}},
      {{2028, 2, 28, 12, 0, 0, 1}, 86400, {2028, 2, 29, 12, 0, 0, 2}},
      {{2026, 3, 1, 0, 0, 10, 0}, -20, {2026, 2, 28, 23, 59, 50, 6}},
      {{2026, 3, 1, 0, 0, 0, 0}, 0, {2026, 3, 1, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clock::addSeconds(c.from, c.seconds), c.to) << clock::formatLogTimestamp(c.from) << " + " << c.seconds;
  }
}

}  // namespace
}  // namespace vorna::testing
