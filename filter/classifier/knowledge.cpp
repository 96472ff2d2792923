/*
 * Keeps the learned digests, the message counts and the token counts in step. Learning adds a
 * message's tokens to its kind, and learning the same message again as the other kind first takes
 * them away from the old kind. Pruning drops tokens seen only once, the oldest first.
 */
#include "classifier/knowledge.h"

#include <algorithm>

namespace vorna::classifier {

LearnOutcome Knowledge::learn(std::string_view readableText, Kind kind, std::uint16_t day) {
  return learn(messageDigestOf(readableText), tokenIdsOf(readableText), kind, day);
}

LearnOutcome Knowledge::learn(const MessageDigest& digest, const std::vector<TokenId>& tokens, Kind kind,
                              std::uint16_t day) {
  const auto known = learned_.find(digest);
  if (known != learned_.end() && known->second == kind) return LearnOutcome::AlreadyKnown;
  const bool moving = known != learned_.end();
  // Moving undoes the earlier count before the kind is switched and the new count is added.
  if (moving) {
    count(tokens, known->second, -1, day);
    known->second = kind;
  } else {
    learned_.emplace(digest, kind);
  }
  count(tokens, kind, +1, day);
  return moving ? LearnOutcome::Moved : LearnOutcome::Learned;
}

void Knowledge::count(const std::vector<TokenId>& tokens, Kind kind, int by, std::uint16_t day) {
  const bool spam = kind == Kind::Spam;
  auto& messages = spam ? messages_.spam : messages_.good;
  // A kind with no messages left is not counted down, and its tokens are left alone too.
  if (by < 0 && messages == 0) return;
  messages = by < 0 ? messages - 1 : messages + 1;
  for (const auto id : tokens) tokens_.add(id, spam ? by : 0, spam ? 0 : by, day);
}

std::optional<Kind> Knowledge::kindOf(const MessageDigest& digest) const {
  const auto known = learned_.find(digest);
  if (known == learned_.end()) return std::nullopt;
  return known->second;
}

void Knowledge::prune(std::size_t maxTokens) {
  if (tokens_.size() <= maxTokens) return;
  // The target leaves a tenth free: a maxTokens of 1000 prunes down toward 900.
  const auto target = maxTokens - maxTokens / 10;
  // The days of the tokens seen once, to find the day before which all of them go.
  std::vector<std::uint16_t> days;
  tokens_.forEach([&](const TokenTable::Entry& entry) {
    if (entry.counts.spam + entry.counts.good == 1) days.push_back(entry.day);
  });
  const auto excess = tokens_.size() - target;
  if (days.empty()) return;
  // When there are fewer singletons than the excess, all of them go, and the table may stay above
  // the target.
  const auto dropped = std::min(excess, days.size());
  // With days {3,5,5,5,9} and dropped 3, the third smallest day, 5, becomes lastDay; one singleton
  // lies before it, so two of the three from day 5 go.
  std::nth_element(days.begin(), days.begin() + static_cast<std::ptrdiff_t>(dropped - 1), days.end());
  const auto lastDay = days[dropped - 1];
  // Every singleton before lastDay goes, and of lastDay's only as many as needed.
  std::size_t before = 0;
  for (const auto d : days) before += d < lastDay ? 1 : 0;
  auto fromLastDay = dropped - before;
  tokens_.keepOnly([&](const TokenTable::Entry& entry) {
    if (entry.counts.spam + entry.counts.good != 1 || entry.day > lastDay) return true;
    if (entry.day < lastDay) return false;
    if (fromLastDay == 0) return true;
    --fromLastDay;
    return false;
  });
}

// Replaces all three parts wholesale, with no check that they agree.
void Knowledge::restore(MessageCounts messages, TokenTable tokens,
                        std::unordered_map<MessageDigest, Kind, DigestHash> learned) {
  messages_ = messages;
  tokens_ = std::move(tokens);
  learned_ = std::move(learned);
}

// For example, 2000-01-01 gives 0; earlier dates clamp to 0, and counts past 65535 clamp to 65535.
std::uint16_t dayNumber(int year, int month, int day) {
  // Days from civil (H. Hinnant's algorithm), counted from 2000-01-01.
  year -= month <= 2 ? 1 : 0;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = year - era * 400;
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int days = era * 146097 + doe - 730425;  // 730425: 2000-03-01 based count of 2000-01-01
  return static_cast<std::uint16_t>(std::clamp(days, 0, 65535));
}

}  // namespace vorna::classifier
