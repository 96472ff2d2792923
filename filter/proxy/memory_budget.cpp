#include "proxy/memory_budget.h"

#include <algorithm>

namespace vorna::proxy {

std::size_t MemoryBudget::takeUpTo(std::size_t wanted) {
  const auto used = inUse();
  const auto taken = std::min(wanted, limit_ - std::min(limit_, used));
  inUse_.store(used + taken, std::memory_order_relaxed);
  return taken;
}

void MemoryBudget::takeAnyway(std::size_t bytes) { inUse_.fetch_add(bytes, std::memory_order_relaxed); }

void MemoryBudget::giveBack(std::size_t bytes) { inUse_.fetch_sub(bytes, std::memory_order_relaxed); }

// std::string::reserve may round up; the share counts the room asked for, which is what
// a fresh string of that capacity holds.
HeldBlock::HeldBlock(std::shared_ptr<MemoryBudget> budget, std::size_t room) : budget_(std::move(budget)), room_(room) {
  bytes.reserve(room);
}

HeldBlock::~HeldBlock() {
  if (budget_) budget_->giveBack(room_);
}

}  // namespace vorna::proxy
