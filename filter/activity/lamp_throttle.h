#pragma once
// The status-bar lamps change on every read of every session, far more often than a
// person can see. The engine tells the window only what changed, at most once per
// kLampGap, and the last state always arrives: a change held back is sent when the gap
// has passed.
#include <array>
#include <chrono>
#include <optional>

#include "clock/steady_clock.h"

namespace vorna::activity {

inline constexpr std::chrono::milliseconds kLampGap{50};  // about 20 updates a second
inline constexpr int kLampCount = 2;                       // client, server

// A lamp's image as the window draws it: 0 idle, 1 activity, 2 error.
using LampImages = std::array<int, kLampCount>;

struct LampUpdate {
  LampImages images{};                    // what the window shows after this update
  std::array<bool, kLampCount> changed{};  // which of them differ from the last update
};

struct LampDecision {
  std::optional<LampUpdate> send;                      // post this now
  std::optional<clock::SteadyClock::time_point> askAt;  // else call poll() again then
};

class LampThrottle {
 public:
  explicit LampThrottle(const clock::SteadyClock& clock = clock::realSteadyClock()) : clock_(clock) {}

  void set(int lamp, int image) { wanted_.at(static_cast<std::size_t>(lamp)) = image; }
  // What to do now: send the wanted images, wait until askAt, or nothing (all shown).
  LampDecision poll();

 private:
  const clock::SteadyClock& clock_;
  LampImages wanted_{};
  LampImages shown_{};
  std::optional<clock::SteadyClock::time_point> lastSent_;
};

}  // namespace vorna::activity
