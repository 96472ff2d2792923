#pragma once
// The verdicts as the proxy gives them, handed on in groups: the first after a quiet
// moment at once, those that follow within kVerdictInterval together when it is over.
// Fetched one after another, a thousand messages a second would otherwise wake the
// receiver (the interface, its tray tip) a thousand times.
#include <asio.hpp>
#include <chrono>
#include <functional>
#include <utility>
#include <vector>

#include "analysis/verdict.h"
#include "clock/steady_clock.h"

namespace vorna::net {

inline constexpr std::chrono::milliseconds kVerdictInterval{50};

struct AccountVerdict {
  int account;  // from 1
  analysis::Verdict verdict;
};

class VerdictPoster {
 public:
  // send gets the verdicts held, oldest first, and runs on the io_context's thread.
  using Send = std::function<void(std::vector<AccountVerdict>)>;
  VerdictPoster(asio::io_context& io, Send send, const clock::SteadyClock& clock = clock::realSteadyClock());

  void add(AccountVerdict verdict);  // on the io_context's thread
  // What is held goes now: before a report that must not overtake it.
  void flush();

 private:
  const clock::SteadyClock& clock_;
  asio::steady_timer timer_;
  Send send_;
  std::vector<AccountVerdict> held_;
  clock::SteadyClock::time_point lastSent_{};
  bool waiting_ = false;  // the timer is armed for verdicts held back
};

}  // namespace vorna::net
