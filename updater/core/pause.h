#pragma once
#include "clock/steady_clock.h"
#include "core/ports.h"

namespace vorna::narvel {

// Waits tempo seconds by the monotonic clock, so a change of the time of day (midnight,
// a clock set by hand) neither stretches nor cuts the wait. The waiter keeps the caller's
// thread serving its events meanwhile.
void Pausa(int tempo, const clock::SteadyClock& clock, Waiter& waiter);

}  // namespace vorna::narvel
