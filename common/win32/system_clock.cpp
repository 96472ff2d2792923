/*
 * Gives the local wall-clock time from GetLocalTime; makeSystemClock hands out a new owned clock,
 * and systemClock returns one shared instance built on its first call.
 */
#include <windows.h>

#include "clock/clock.h"

namespace vorna::clock {
namespace {

class Win32Clock final : public Clock {
 public:
  LocalTime localNow() const override {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wDayOfWeek};
  }
};

}  // namespace

std::unique_ptr<Clock> makeSystemClock() { return std::make_unique<Win32Clock>(); }

const Clock& systemClock() {
  static const Win32Clock clock;
  return clock;
}

}  // namespace vorna::clock
