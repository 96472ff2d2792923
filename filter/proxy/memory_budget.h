#pragma once
// The memory every session together may spend on held messages (HeldMemoryMB). A held
// message takes its blocks of memory from the budget while it allows and goes on in its
// temporary file past it; each block gives its share back when it is freed, that is once
// its bytes have been written to the client or its session has ended.
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace vorna::proxy {

class MemoryBudget {
 public:
  explicit MemoryBudget(std::size_t bytes) : limit_(bytes) {}
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;

  std::size_t limit() const { return limit_; }
  // Safe to read from any thread; changed on the engine's thread only.
  std::size_t inUse() const { return inUse_.load(std::memory_order_relaxed); }
  // As much of `wanted` as is left (possibly nothing).
  std::size_t takeUpTo(std::size_t wanted);
  // Bytes that must stay in memory whatever is left (a message whose file failed): they
  // count all the same, so the other messages go to their files sooner.
  void takeAnyway(std::size_t bytes);
  void giveBack(std::size_t bytes);

 private:
  const std::size_t limit_;
  std::atomic<std::size_t> inUse_{0};
};

// A block of a held message in memory, and its share of the budget (none: not counted),
// given back when the block is freed. `bytes` never grows past the room it was given.
class HeldBlock {
 public:
  HeldBlock(std::shared_ptr<MemoryBudget> budget, std::size_t room);
  ~HeldBlock();
  HeldBlock(const HeldBlock&) = delete;
  HeldBlock& operator=(const HeldBlock&) = delete;

  std::size_t room() const { return room_; }
  std::size_t free() const { return room_ - bytes.size(); }
  std::string bytes;

 private:
  std::shared_ptr<MemoryBudget> budget_;
  std::size_t room_;
};

}  // namespace vorna::proxy
