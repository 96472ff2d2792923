#pragma once
// The learned counts of every token: in how many spam and good messages it was seen, and
// the day it was last learned. A flat table with open addressing: a few hundred thousand
// tokens cost about 20 bytes each, and a message's few thousand lookups stay in the
// microseconds a verdict can spare.
#include <cstdint>
#include <functional>
#include <vector>

#include "classifier/tokenizer.h"

namespace vorna::classifier {

struct TokenCounts {
  std::uint32_t spam = 0;
  std::uint32_t good = 0;
};

class TokenTable {
 public:
  std::size_t size() const { return used_; }
  // The counts of a token; zero for one never learned.
  TokenCounts find(TokenId id) const;
  // Starts loading where a token's counts would be, for a find() soon after: a large
  // table is mostly out of the cache, and a message looks up thousands of tokens.
  void prefetch(TokenId id) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[homeOf(id)]);
  }
  // Adds one message of each kind (negative: takes one away, never below zero) and
  // notes the day. A token whose counts both reach zero leaves the table.
  void add(TokenId id, int spam, int good, std::uint16_t day);
  // Makes room for this many tokens at once (a store being read), so the table is not
  // grown step by step with the old and new tables both held.
  void reserve(std::size_t tokens);
  // Puts a token in as read from a file.
  void put(TokenId id, TokenCounts counts, std::uint16_t day);

  struct Entry {
    TokenId id;
    TokenCounts counts;
    std::uint16_t day;
  };
  void forEach(const std::function<void(const Entry&)>& visit) const;
  // Keeps the tokens keep() says yes to.
  void keepOnly(const std::function<bool(const Entry&)>& keep);
  // Bytes of memory the table holds.
  std::size_t memoryBytes() const;

 private:
  struct Slot {
    TokenId id = 0;  // 0: empty
    TokenCounts counts;
  };
  std::size_t homeOf(TokenId id) const;
  std::size_t slotOf(TokenId id) const;
  void eraseAt(std::size_t at);
  void grow();
  void resize(std::size_t size);  // a power of two, at least the tokens held / 0.7
  void insertNew(TokenId id, TokenCounts counts, std::uint16_t day);

  std::vector<Slot> slots_;
  std::vector<std::uint16_t> days_;
  std::size_t used_ = 0;
};

}  // namespace vorna::classifier
