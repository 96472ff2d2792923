#pragma once
// The verdicts as the proxy gives them, handed on in groups (net/paced_hand_over.h).
// Fetched one after another, a thousand messages a second would otherwise wake the
// receiver (the interface, its tray tip) a thousand times.
#include <asio.hpp>
#include <chrono>

#include "analysis/verdict.h"
#include "clock/steady_clock.h"
#include "net/paced_hand_over.h"

namespace vorna::net {

inline constexpr std::chrono::milliseconds kVerdictInterval{50};

struct AccountVerdict {
  int account;  // from 1
  analysis::Verdict verdict;
};

class VerdictPoster : public PacedHandOver<AccountVerdict> {
 public:
  VerdictPoster(asio::io_context& io, Send send, const clock::SteadyClock& clock = clock::realSteadyClock())
      : PacedHandOver(io, kVerdictInterval, std::move(send), clock) {}
};

}  // namespace vorna::net
