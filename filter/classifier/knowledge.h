#pragma once
// What the classifier has learned: the token counts, the number of messages of each kind,
// and every learned message by its digest, so that learning a message twice counts it
// once and learning it as the other kind moves it.
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "classifier/digest.h"
#include "classifier/token_table.h"

namespace vorna::classifier {

enum class Kind : std::uint8_t { Spam = 1, Good = 2 };

struct MessageCounts {
  std::uint32_t spam = 0;
  std::uint32_t good = 0;
  bool operator==(const MessageCounts&) const = default;
};

enum class LearnOutcome {
  Learned,       // new: its tokens count for its kind
  AlreadyKnown,  // learned before as the same kind: nothing changes
  Moved,         // learned before as the other kind: its tokens now count for this one
};

struct DigestHash {
  std::size_t operator()(const MessageDigest& d) const {
    std::size_t h = 0;
    for (std::size_t i = 0; i < sizeof(std::size_t); ++i) h = (h << 8) | d[i];
    return h;
  }
};

class Knowledge {
 public:
  // Learns a message from its readable text (readable_text.h).
  LearnOutcome learn(std::string_view readableText, Kind kind, std::uint16_t day);
  // The same from the text's digest and tokens, worked out beforehand.
  LearnOutcome learn(const MessageDigest& digest, const std::vector<TokenId>& tokens, Kind kind, std::uint16_t day);

  // The kind a message was learned as.
  std::optional<Kind> kindOf(const MessageDigest& digest) const;

  MessageCounts messages() const { return messages_; }
  const TokenTable& tokens() const { return tokens_; }

  // Keeps the store bounded: past maxTokens, tokens seen in one message only are
  // dropped, those learned longest ago first, until a tenth of the room is free again
  // (or no such token is left).
  void prune(std::size_t maxTokens);

  // What a store file holds, put back as it was.
  void restore(MessageCounts messages, TokenTable tokens,
               std::unordered_map<MessageDigest, Kind, DigestHash> learned);
  const std::unordered_map<MessageDigest, Kind, DigestHash>& learned() const { return learned_; }

 private:
  void count(const std::vector<TokenId>& tokens, Kind kind, int by, std::uint16_t day);

  TokenTable tokens_;
  MessageCounts messages_;
  std::unordered_map<MessageDigest, Kind, DigestHash> learned_;
};

// Days since 2000-01-01 of a civil date: the day a token was last learned.
std::uint16_t dayNumber(int year, int month, int day);

}  // namespace vorna::classifier
