#pragma once
// Many waits on one asio timer, for waits that mostly end unneeded (a DNS lookup's resend
// and time limit, when its reply comes in a millisecond). A wait no longer wanted is
// dropped from the list instead of cancelled: under Wine each cancelled wait is a
// completion of its own, two wineserver requests. The timer is set for the earliest wait
// listed; when it fires it runs the waits that are due and passes over those dropped.
#include <asio.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace vorna::net {

class SharedTimer {
 public:
  using Clock = std::chrono::steady_clock;
  using Key = std::pair<Clock::time_point, std::uint64_t>;

  explicit SharedTimer(asio::io_context& io);
  ~SharedTimer();  // waits still listed are dropped, their calls never made
  SharedTimer(const SharedTimer&) = delete;
  SharedTimer& operator=(const SharedTimer&) = delete;

  // Calls call on the io_context's thread at when, unless dropped first.
  Key at(Clock::time_point when, std::function<void()> call);
  void drop(const Key& key);
  std::size_t waiting() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorna::net
