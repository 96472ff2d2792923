/*
 * Gives POSIX programs the local time as a Clock, either as a new object or as one static
 * instance.
 */
#include <ctime>

#include "clock/clock.h"

namespace vorna::clock {
namespace {

class PosixClock final : public Clock {
 public:
  LocalTime localNow() const override {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    // struct tm counts years from 1900 and months from 0, hence the offsets.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     parts.tm_wday};
  }
};

}  // namespace

std::unique_ptr<Clock> makeSystemClock() { return std::make_unique<PosixClock>(); }

const Clock& systemClock() {
  static const PosixClock clock;
  return clock;
}

}  // namespace vorna::clock
