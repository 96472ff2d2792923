#pragma once
// The lamps as the proxy reports them, passed on through a LampThrottle: the proxy may
// report a lamp on every read, the receiver hears of a change at most about 20 times a
// second, and always of the last one.
#include <asio.hpp>
#include <functional>
#include <vector>

#include "activity/lamp_throttle.h"
#include "net/pop3_proxy.h"

namespace vorna::net {

struct LampChange {
  activity::Lamp lamp;
  activity::LampImage image;
};

class LampPoster {
 public:
  // send gets the lamps that changed (one or both) and runs on the io_context's thread.
  using Send = std::function<void(std::vector<LampChange>)>;
  LampPoster(asio::io_context& io, Send send, const clock::SteadyClock& clock = clock::realSteadyClock());

  void set(activity::Lamp lamp, activity::LampImage image);  // on the io_context's thread

 private:
  void poll();
  const clock::SteadyClock& clock_;
  activity::LampThrottle throttle_;
  asio::steady_timer timer_;
  Send send_;
  bool waiting_ = false;  // the timer is armed for a change held back
};

}  // namespace vorna::net
