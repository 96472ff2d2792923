#include "net/shared_timer.h"

#include <vector>

namespace vorna::net {

struct SharedTimer::State : std::enable_shared_from_this<SharedTimer::State> {
  explicit State(asio::io_context& io) : timer(io) {}

  // Sets the timer for the earliest wait, unless it is set for that moment or sooner (a
  // wait set for a moment whose waits were dropped fires and passes over them).
  void arm() {
    if (waits.empty()) return;
    const auto earliest = waits.begin()->first.first;
    if (armed && armedFor <= earliest) return;
    armed = true;
    armedFor = earliest;
    const auto generation = ++generations;
    timer.expires_at(earliest);  // a later wait it replaces ends as cancelled: passed over
    timer.async_wait([weak = weak_from_this(), generation](std::error_code) {
      const auto self = weak.lock();
      if (self && generation == self->generations) self->fire();
    });
  }

  void fire() {
    armed = false;
    const auto now = Clock::now();
    std::vector<std::function<void()>> due;
    while (!waits.empty() && waits.begin()->first.first <= now) {
      due.push_back(std::move(waits.begin()->second));
      waits.erase(waits.begin());
    }
    const auto keep = shared_from_this();  // a call may end the timer's owner
    for (auto& call : due) call();
    arm();
  }

  asio::steady_timer timer;
  std::map<Key, std::function<void()>> waits;
  std::uint64_t serials = 0;
  std::uint64_t generations = 0;
  bool armed = false;
  Clock::time_point armedFor{};
};

SharedTimer::SharedTimer(asio::io_context& io) : state_(std::make_shared<State>(io)) {}

SharedTimer::~SharedTimer() {
  state_->waits.clear();
  state_->timer.cancel();
}

SharedTimer::Key SharedTimer::at(Clock::time_point when, std::function<void()> call) {
  const Key key{when, ++state_->serials};
  state_->waits.emplace(key, std::move(call));
  state_->arm();
  return key;
}

void SharedTimer::drop(const Key& key) { state_->waits.erase(key); }

std::size_t SharedTimer::waiting() const { return state_->waits.size(); }

}  // namespace vorna::net
