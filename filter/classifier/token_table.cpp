#include "classifier/token_table.h"

#include <algorithm>

namespace vorna::classifier {
namespace {

constexpr std::size_t kFirstSize = 1024;  // a power of two, as every size

std::uint32_t changed(std::uint32_t count, int by) {
  if (by < 0) return count >= static_cast<std::uint32_t>(-by) ? count - static_cast<std::uint32_t>(-by) : 0;
  return count + static_cast<std::uint32_t>(by);
}

}  // namespace

std::size_t TokenTable::homeOf(TokenId id) const {
  // The ids are hashes already; the high bits are mixed in for small tables.
  return static_cast<std::size_t>(id ^ (id >> 32)) & (slots_.size() - 1);
}

// Backward-shift deletion: the tokens after the freed slot that would no longer be found
// from their home slot move up into it.
void TokenTable::eraseAt(std::size_t at) {
  const auto mask = slots_.size() - 1;
  auto hole = at;
  for (auto next = (hole + 1) & mask; slots_[next].id != 0; next = (next + 1) & mask) {
    const auto home = homeOf(slots_[next].id);
    // The token stays when its home lies cyclically in (hole, next].
    const bool stays = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (stays) continue;
    slots_[hole] = slots_[next];
    days_[hole] = days_[next];
    hole = next;
  }
  slots_[hole] = Slot{};
  days_[hole] = 0;
  --used_;
}

// The slot that holds id, or the empty slot where it would go (linear probing; the
// table is never more than 70 % full, so an empty slot is always met).
std::size_t TokenTable::slotOf(TokenId id) const {
  const auto mask = slots_.size() - 1;
  auto at = homeOf(id);
  while (slots_[at].id != 0 && slots_[at].id != id) at = (at + 1) & mask;
  return at;
}

TokenCounts TokenTable::find(TokenId id) const {
  if (slots_.empty()) return {};
  const auto& slot = slots_[slotOf(id)];
  return slot.id == id ? slot.counts : TokenCounts{};
}

void TokenTable::add(TokenId id, int spam, int good, std::uint16_t day) {
  if (!slots_.empty()) {
    const auto at = slotOf(id);
    if (slots_[at].id == id) {
      auto& counts = slots_[at].counts;
      counts.spam = changed(counts.spam, spam);
      counts.good = changed(counts.good, good);
      days_[at] = day;
      if (counts.spam == 0 && counts.good == 0) eraseAt(at);
      return;
    }
  }
  if (spam <= 0 && good <= 0) return;
  insertNew(id, {changed(0, spam), changed(0, good)}, day);
}

void TokenTable::put(TokenId id, TokenCounts counts, std::uint16_t day) {
  if (!slots_.empty()) {
    const auto at = slotOf(id);
    if (slots_[at].id == id) {
      slots_[at].counts = counts;
      days_[at] = day;
      return;
    }
  }
  insertNew(id, counts, day);
}

void TokenTable::insertNew(TokenId id, TokenCounts counts, std::uint16_t day) {
  if (slots_.empty() || (used_ + 1) * 10 > slots_.size() * 7) grow();
  const auto at = slotOf(id);
  slots_[at] = {id, counts};
  days_[at] = day;
  ++used_;
}

void TokenTable::reserve(std::size_t tokens) {
  auto size = std::max(kFirstSize, slots_.size());
  while (tokens * 10 > size * 7) size *= 2;
  if (size > slots_.size()) resize(size);
}

void TokenTable::grow() { resize(std::max(kFirstSize, slots_.size() * 2)); }

void TokenTable::resize(std::size_t size) {
  auto old = std::move(slots_);
  auto oldDays = std::move(days_);
  slots_.assign(size, Slot{});
  days_.assign(size, 0);
  for (std::size_t i = 0; i < old.size(); ++i) {
    if (old[i].id == 0) continue;
    const auto at = slotOf(old[i].id);
    slots_[at] = old[i];
    days_[at] = oldDays[i];
  }
}

void TokenTable::forEach(const std::function<void(const Entry&)>& visit) const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].id != 0) visit({slots_[i].id, slots_[i].counts, days_[i]});
  }
}

// Removing from a table with linear probing would break the chains behind the slot:
// the kept tokens are put into a fresh table instead.
void TokenTable::keepOnly(const std::function<bool(const Entry&)>& keep) {
  TokenTable kept;
  forEach([&](const Entry& entry) {
    if (keep(entry)) kept.put(entry.id, entry.counts, entry.day);
  });
  *this = std::move(kept);
}

std::size_t TokenTable::memoryBytes() const {
  return slots_.capacity() * sizeof(Slot) + days_.capacity() * sizeof(std::uint16_t);
}

}  // namespace vorna::classifier
