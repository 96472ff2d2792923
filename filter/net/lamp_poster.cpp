/*
 * Feeds lamp changes into a LampThrottle and sends whatever it lets through. When a change is held
 * back, one timer is armed so the last state still goes out.
 */
#include "net/lamp_poster.h"

namespace vorna::net {

LampPoster::LampPoster(asio::io_context& io, Send send, const clock::SteadyClock& clock)
    : clock_(clock), throttle_(clock), timer_(io), send_(std::move(send)) {}

void LampPoster::set(activity::Lamp lamp, activity::LampImage image) {
  // Slot 0 is the client lamp and 1 the server lamp; poll maps them back the same way.
  throttle_.set(lamp == activity::Lamp::Client ? 0 : 1, static_cast<int>(image));
  // While the timer waits, a change is only recorded, and the timer's poll sends the latest.
  if (!waiting_) poll();
}

void LampPoster::poll() {
  const auto decision = throttle_.poll();
  if (decision.send) {
    std::vector<LampChange> changes;
    for (std::size_t i = 0; i < decision.send->changed.size(); ++i) {
      if (!decision.send->changed[i]) continue;
      changes.push_back({i == 0 ? activity::Lamp::Client : activity::Lamp::Server,
                         static_cast<activity::LampImage>(decision.send->images[i])});
    }
    send_(std::move(changes));
  }
  if (!decision.askAt) return;
  waiting_ = true;
  // askAt is a point on clock_, turned into a delay for the timer.
  timer_.expires_after(*decision.askAt - clock_.now());
  timer_.async_wait([this](std::error_code error) {
    if (error) return;  // the engine is ending
    waiting_ = false;
    poll();
  });
}

}  // namespace vorna::net
