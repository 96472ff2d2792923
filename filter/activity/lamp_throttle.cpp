/*
 * poll sends the wanted images only when they differ from those shown and kLampGap has passed;
 * otherwise it asks to be called again. A send at 0 ms and a change at 20 ms give askAt 50 ms.
 */
#include "activity/lamp_throttle.h"

namespace vorna::activity {

LampDecision LampThrottle::poll() {
  if (wanted_ == shown_) return {};
  const auto now = clock_.now();
  if (lastSent_ && now < *lastSent_ + kLampGap) return {std::nullopt, *lastSent_ + kLampGap};
  LampUpdate update{wanted_, {}};
  for (std::size_t i = 0; i < wanted_.size(); ++i) update.changed[i] = wanted_[i] != shown_[i];
  shown_ = wanted_;
  lastSent_ = now;
  return {update, std::nullopt};
}

}  // namespace vorna::activity
