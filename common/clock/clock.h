#pragma once
// Wall-clock time as a port, so that time stamps can be tested.
#include <memory>
#include <string>

namespace vorna::clock {

struct LocalTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0;   // 0..23
  int minute = 0;
  int second = 0;
  int weekday = 0;  // 0 Sunday .. 6 Saturday

  bool operator==(const LocalTime&) const = default;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime localNow() const = 0;
};

// The platform's local time.
std::unique_ptr<Clock> makeSystemClock();
// One system clock for the whole program.
const Clock& systemClock();

// The local time that many seconds later (earlier when negative), by the calendar: a
// change of daylight saving time in between is not counted.
LocalTime addSeconds(const LocalTime& t, long long seconds);

// "yyyy/mm/dd-hh:nn:ss", the form of the log's time stamps.
std::string formatLogTimestamp(const LocalTime& t);

}  // namespace vorna::clock
