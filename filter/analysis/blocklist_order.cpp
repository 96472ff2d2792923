/*
 * Lookups are numbered address by address, then zone by zone (with 2 zones, lookup 3 is address 1,
 * zone 1). record stores each outcome and hands out rows only as the unbroken run of outcomes from
 * next_ grows.
 */
#include "analysis/blocklist_order.h"

namespace vorna::analysis {

BlocklistOrder::BlocklistOrder(std::vector<std::string> addresses, std::vector<std::string> zones)
    : addresses_(std::move(addresses)), zones_(std::move(zones)), outcomes_(addresses_.size() * zones_.size()) {
  // With no addresses or no zones there is nothing to wait for.
  decided_ = outcomes_.empty();
}

std::vector<BlocklistRow> BlocklistOrder::record(std::size_t lookup, LookupOutcome outcome) {
  std::vector<BlocklistRow> rows;
  if (decided_ || lookup >= outcomes_.size()) return rows;
  outcomes_[lookup] = std::move(outcome);
  while (!decided_ && next_ < outcomes_.size() && outcomes_[next_]) {
    const auto& ready = *outcomes_[next_];
    rows.push_back({queryNameOf(next_), ready.shown});
    if (ready.listed) {
      listed_ = addressOf(next_);
      decided_ = true;
    }
    ++next_;
  }
  if (next_ == outcomes_.size()) decided_ = true;
  return rows;
}

}  // namespace vorna::analysis
