#include "classifier/knowledge.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "classifier/readable_text.h"

namespace vorna::testing {
namespace {

using classifier::Kind;
using classifier::LearnOutcome;

std::string textOf(const std::string& body) { return classifier::readableTextOf("Subject: s\r\n\r\n" + body); }

TEST(Knowledge, AMessageLearnedTwiceCountsOnceAndMovesWhenLearnedAsTheOtherKind) {
  classifier::Knowledge knowledge;
  const auto cheap = textOf("cheap pills online");
  const auto id = classifier::tokenIdOf("", "cheap");
  EXPECT_EQ(knowledge.learn(cheap, Kind::Spam, 10), LearnOutcome::Learned);
  EXPECT_EQ(knowledge.learn(cheap, Kind::Spam, 11), LearnOutcome::AlreadyKnown);
  EXPECT_EQ(knowledge.messages(), (classifier::MessageCounts{1, 0}));
  EXPECT_EQ(knowledge.tokens().find(id).spam, 1u);

  EXPECT_EQ(knowledge.learn(textOf("cheap flights for the team"), Kind::Good, 12), LearnOutcome::Learned);
  EXPECT_EQ(knowledge.learn(cheap, Kind::Good, 13), LearnOutcome::Moved);
  EXPECT_EQ(knowledge.messages(), (classifier::MessageCounts{0, 2}));
  EXPECT_EQ(knowledge.tokens().find(id).spam, 0u);
  EXPECT_EQ(knowledge.tokens().find(id).good, 2u);
  EXPECT_EQ(knowledge.kindOf(classifier::messageDigestOf(cheap)), Kind::Good);
  // A token of that message alone leaves the table once it counts for nothing.
  EXPECT_EQ(knowledge.learn(cheap, Kind::Spam, 14), LearnOutcome::Moved);
  EXPECT_EQ(knowledge.learn(textOf("cheap flights for the team"), Kind::Spam, 14), LearnOutcome::Moved);
  EXPECT_EQ(knowledge.tokens().find(classifier::tokenIdOf("", "team")).good, 0u);
  EXPECT_EQ(knowledge.messages(), (classifier::MessageCounts{2, 0}));
}

TEST(Knowledge, PruningDropsTokensSeenOnceLongestUnusedFirst) {
  classifier::Knowledge knowledge;
  for (int day = 0; day < 20; ++day) {
    knowledge.learn(textOf("common word" + std::string(" only") + std::to_string(day * 7919)), Kind::Good,
                    static_cast<std::uint16_t>(100 + day));
  }
  // "common", "word" and their pair were seen twenty times; every "onlyN" and its pair
  // "word onlyN" once, on its own day.
  ASSERT_EQ(knowledge.tokens().size(), 43u);
  knowledge.prune(12);
  EXPECT_LE(knowledge.tokens().size(), 11u);
  EXPECT_EQ(knowledge.tokens().find(classifier::tokenIdOf("", "common")).good, 20u);
  EXPECT_EQ(knowledge.tokens().find(classifier::tokenIdOf("", "only0")).good, 0u) << "the oldest went";
  EXPECT_EQ(knowledge.tokens().find(classifier::tokenIdOf("", "only" + std::to_string(19 * 7919))).good, 1u)
      << "the newest stayed";
}

// The table against a map, through many insertions and removals: every removal must
// leave the tokens behind it findable.
TEST(TokenTable, AgreesWithAMapThroughGrowthAndRemovals) {
  classifier::TokenTable table;
  std::map<classifier::TokenId, std::pair<std::uint32_t, std::uint32_t>> model;
  std::mt19937_64 random(7);
  for (int step = 0; step < 200000; ++step) {
    // Few distinct ids and colliding low bits, so chains form and break.
    const classifier::TokenId id = 1 + (random() % 3000) * 4096;
    const bool spam = random() % 2 == 0;
    const int by = random() % 3 == 0 ? -1 : 1;
    table.add(id, spam ? by : 0, spam ? 0 : by, 1);
    auto& [s, g] = model[id];
    auto& count = spam ? s : g;
    count = by < 0 ? (count > 0 ? count - 1 : 0) : count + 1;
    if (s == 0 && g == 0) model.erase(id);
  }
  ASSERT_EQ(table.size(), model.size());
  for (const auto& [id, counts] : model) {
    EXPECT_EQ(table.find(id).spam, counts.first);
    EXPECT_EQ(table.find(id).good, counts.second);
  }
}

TEST(Knowledge, DayNumbersCountFromTheYear2000) {
  EXPECT_EQ(classifier::dayNumber(2000, 1, 1), 0);
  EXPECT_EQ(classifier::dayNumber(2000, 3, 1), 60);
  EXPECT_EQ(classifier::dayNumber(2026, 12, 13), 9843);
}

}  // namespace
}  // namespace vorna::testing
