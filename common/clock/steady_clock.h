#pragma once
// Monotonic time as a port, so that expiries and re-check intervals can be tested
// without waiting for them.
#include <chrono>

namespace vorna::clock {

class SteadyClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~SteadyClock() = default;
  virtual time_point now() const = 0;
};

// The process's steady clock; it lives as long as the program.
inline const SteadyClock& realSteadyClock() {
  struct Real final : SteadyClock {
    time_point now() const override { return std::chrono::steady_clock::now(); }
  };
  static const Real real;
  return real;
}

}  // namespace vorna::clock
