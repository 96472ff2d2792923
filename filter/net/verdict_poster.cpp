/*
 * Holds verdicts and hands them to send_ in groups, at most one group per kVerdictInterval. add
 * queues a verdict and then either flushes at once or arms one timer that flushes when the
 * interval since the last send has passed.
 */
#include "net/verdict_poster.h"

namespace vorna::net {

VerdictPoster::VerdictPoster(asio::io_context& io, Send send, const clock::SteadyClock& clock)
    : clock_(clock), timer_(io), send_(std::move(send)) {}

void VerdictPoster::add(AccountVerdict verdict) {
  held_.push_back(std::move(verdict));
  if (waiting_) return;
  const auto due = lastSent_ + kVerdictInterval;
  // The first verdict ever (lastSent_ still the zero time point) goes out at once, as does one
  // arriving 50 ms or more after the last send.
  if (lastSent_ == clock::SteadyClock::time_point{} || clock_.now() >= due) return flush();
  waiting_ = true;
  timer_.expires_after(due - clock_.now());
  timer_.async_wait([this](std::error_code error) {
    if (error) return;  // the engine is ending
    waiting_ = false;
    flush();
  });
}

void VerdictPoster::flush() {
  if (held_.empty()) return;
  lastSent_ = clock_.now();
  send_(std::exchange(held_, {}));
}

}  // namespace vorna::net
