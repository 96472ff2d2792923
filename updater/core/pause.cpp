/*
 * Blocks the caller for tempo seconds, measured on the steady clock.
 */
#include "core/pause.h"

namespace vorna::narvel {

void Pausa(int tempo, const clock::SteadyClock& clock, Waiter& waiter) {
  const auto end = clock.now() + std::chrono::seconds(tempo);
  // The clock is read again after each wait, since the waiter may return early. A tempo of zero or
  // less returns at once.
  for (auto now = clock.now(); now < end; now = clock.now()) waiter.waitFor(end - now);
}

}  // namespace vorna::narvel
