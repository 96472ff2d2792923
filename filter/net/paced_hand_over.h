#pragma once
// Things made on the io_context's thread, handed on in groups: the first after a quiet
// moment at once, those that follow within the interval together when it is over. Each
// hand-over wakes its receiver (the interface, under Wine a message and its wineserver
// requests), so a steady stream costs one wake-up an interval instead of one a thing.
#include <asio.hpp>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "clock/steady_clock.h"

namespace vorna::net {

template <typename T>
class PacedHandOver {
 public:
  // send gets the things held, oldest first, and runs on the io_context's thread.
  using Send = std::function<void(std::vector<T>)>;
  PacedHandOver(asio::io_context& io, std::chrono::milliseconds interval, Send send,
                const clock::SteadyClock& clock = clock::realSteadyClock())
      : clock_(clock), interval_(interval), timer_(io), send_(std::move(send)) {}

  void add(T thing) {  // on the io_context's thread
    held_.push_back(std::move(thing));
    if (waiting_) return;
    const auto due = lastSent_ + interval_;
    if (lastSent_ == clock::SteadyClock::time_point{} || clock_.now() >= due) return flush();
    waiting_ = true;
    timer_.expires_after(due - clock_.now());
    timer_.async_wait([this](std::error_code error) {
      if (error) return;  // the engine is ending
      waiting_ = false;
      flush();
    });
  }

  // What is held goes now: before something that must not overtake it.
  void flush() {
    if (held_.empty()) return;
    lastSent_ = clock_.now();
    send_(std::exchange(held_, {}));
  }

 private:
  const clock::SteadyClock& clock_;
  std::chrono::milliseconds interval_;
  asio::steady_timer timer_;
  Send send_;
  std::vector<T> held_;
  clock::SteadyClock::time_point lastSent_{};
  bool waiting_ = false;  // the timer is armed for things held back
};

}  // namespace vorna::net
