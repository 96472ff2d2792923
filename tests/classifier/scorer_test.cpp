/*
 * Checks the numbers behind the learned score. It covers the chi-square upper tail and the
 * per-token probability, which is pulled toward one half for rare tokens and weighted by the share
 * of each kind learned. It also checks the score of whole messages against a trained store and an
 * empty one. Finally it covers how cutoffs are parsed and scores printed, which judgement a score
 * falls into, and how learning settings are read from the profile file, with defaults for anything
 * missing or out of range.
 */
#include "classifier/scorer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "classifier/learned_filter.h"
#include "classifier/readable_text.h"
#include "classifier/training_fixture.h"
#include "fs/file_system.h"
#include "profile/profile_store.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using classifier::MessageCounts;
using classifier::TokenCounts;

TEST(Scorer, ChiSquareTailMatchesTheTable) {
  // Upper tail of chi-square: with 2 degrees of freedom exp(-x/2); 10 degrees at 18.307: 0.05.
  EXPECT_NEAR(classifier::chiSquareTail(2.0, 2), std::exp(-1.0), 1e-12);
  EXPECT_NEAR(classifier::chiSquareTail(18.307, 10), 0.05, 1e-4);
  // At zero nothing lies below, so the tail is the whole distribution; far past the mean of 300 it
  // is zero to within 1e-12.
  EXPECT_NEAR(classifier::chiSquareTail(0.0, 40), 1.0, 1e-12);
  EXPECT_NEAR(classifier::chiSquareTail(5000.0, 300), 0.0, 1e-12);
}

TEST(Scorer, RareTokensLeanTowardsThePrior) {
  classifier::ScoringConstants constants;
  // Strength 1 weighs the prior of one half as a single observation, which keeps the worked
  // fractions in the cases simple.
  constants.strength = 1.0;
  const MessageCounts messages{100, 100};
  struct Case {
    TokenCounts counts;
    double low, high;
  };
  // With 100 of each learned the ratios stay plain: {0, 1} gives (1 * 0.5 + 0) / 2 = 0.25, {50, 0}
  // gives (0.5 + 50) / 51 ≈ 0.990, and equal counts or no counts at all stay at 0.5.
  const Case cases[] = {
      {{1, 0}, 0.74, 0.76},    // seen once in spam: (1 * 0.5 + 1) / 2
      {{50, 0}, 0.99, 1.0},    // seen often in spam only
      {{0, 1}, 0.24, 0.26},
      {{10, 10}, 0.5, 0.5},
      {{0, 0}, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    const auto p = classifier::tokenProbability(c.counts, messages, constants);
    EXPECT_GE(p, c.low - 1e-12) << c.counts.spam << "/" << c.counts.good;
    EXPECT_LE(p, c.high + 1e-12) << c.counts.spam << "/" << c.counts.good;
  }
  // The share of each kind counts, not the number: twice as many good messages learned
  // make a token seen in one of each lean to spam.
  EXPECT_GT(classifier::tokenProbability({1, 1}, {100, 200}, constants), 0.5);
}

TEST(Scorer, TheKindLearnedMoreOftenWeighsLessInAToken) {
  // Seen in 19 of 500 good messages and in none of the spam: surer when 500 spam were
  // learned than when 100 were, and the same seen from the other side.
  const classifier::ScoringConstants constants;
  const auto fewSpam = classifier::tokenProbability({0, 19}, {100, 500}, constants);
  const auto asManySpam = classifier::tokenProbability({0, 19}, {500, 500}, constants);
  EXPECT_LT(asManySpam, fewSpam);
  EXPECT_LT(fewSpam, 0.5);
  // Swapping both the token counts and the message counts mirrors the probability about one half.
  EXPECT_NEAR(classifier::tokenProbability({19, 0}, {500, 100}, constants), 1.0 - fewSpam, 1e-12);
  // 19 good messages of 500 weigh as 19 * 100 / 500 of them.
  EXPECT_NEAR(fewSpam, constants.strength * 0.5 / (constants.strength + 19.0 * 100 / 500), 1e-12);
}

TEST(Scorer, ATrainedStoreSeparatesTheKindsAndAFreshOneKnowsNothing) {
  const auto knowledge = trainedKnowledge();
  EXPECT_GT(classifier::scoreOf(knowledge, classifier::tokenIdsOf(classifier::readableTextOf(newSpam()))), 0.95);
  EXPECT_LT(classifier::scoreOf(knowledge, classifier::tokenIdsOf(classifier::readableTextOf(newGood()))), 0.05);
  const classifier::Knowledge fresh;
  // An empty store has no counts at all, so the score is exactly the neutral 0.5 rather than close
  // to it.
  EXPECT_EQ(classifier::scoreOf(fresh, classifier::tokenIdsOf(classifier::readableTextOf(newSpam()))), 0.5);
}

TEST(LearningSettings, CutoffsAndScoresAsWrittenAndShown) {
  // Spaces around the number are allowed. A value out of range such as 0.5, 1.01 or a negative one
  // is refused. So is a comma, a trailing letter or a doubled dot.
  EXPECT_EQ(classifier::parseCutoff(" 0.95 "), 0.95);
  EXPECT_EQ(classifier::parseCutoff("1"), 1.0);
  for (const auto* refused : {"", "0.5", "0,9", "1.01", "-0.9", "abc", "0.9x", "0..9"}) {
    EXPECT_FALSE(classifier::parseCutoff(refused)) << refused;
  }
  // Scores are cut down, not rounded, to three decimals: 0.9996 prints as 0.999, so a shown 1.000
  // means exactly 1.
  EXPECT_EQ(classifier::scoreText(0.9996), "0.999");
  EXPECT_EQ(classifier::scoreText(0.9), "0.900");
  EXPECT_EQ(classifier::scoreText(1.0), "1.000");
  EXPECT_EQ(classifier::scoreText(0.0004), "0.000");
  const classifier::LearningSettings settings;
  // A score equal to the cutoff already counts as spam, so the cutoff is inclusive.
  EXPECT_EQ(classifier::judgementOf(settings.spamCutoff, settings), classifier::Judgement::Spam);
  EXPECT_EQ(classifier::judgementOf(0.5, settings), classifier::Judgement::Unsure);
  EXPECT_EQ(classifier::judgementOf(0.1, settings), classifier::Judgement::Good);
}

TEST(LearningSettings, ReadFromTheirOwnSectionWithDefaultsForWhatIsMissingOrWrong) {
  struct Case {
    std::string section;
    bool enabled;
    double cutoff;
    std::uint32_t minimum = 20;
  };
  // Defaults are enabled, a cutoff of 0.75 and twenty of each. A cutoff of 0.4 or a word falls
  // back to 0.75, and keys under another section are ignored. A minimum of zero, a negative one or
  // one too large for 32 bits falls back to 20, while spaces around a valid one are accepted.
  const Case cases[] = {
      {"", true, 0.75},
      {"[Learning]\r\nEnabled=0\r\nSpamCutoff=0.95\r\n", false, 0.95},
      {"[Learning]\r\nEnabled=1\r\nSpamCutoff=0.4\r\n", true, 0.75},
      {"[Learning]\r\nSpamCutoff=high\r\n", true, 0.75},
      {"[VORNA]\r\nSpamCutoff=0.99\r\n", true, 0.75},
      {"[Learning]\r\nMinimumOfEach=1\r\n", true, 0.75, 1},
      {"[Learning]\r\nMinimumOfEach= 150 \r\n", true, 0.75, 150},
      {"[Learning]\r\nMinimumOfEach=0\r\n", true, 0.75, 20},
      {"[Learning]\r\nMinimumOfEach=-3\r\n", true, 0.75, 20},
      {"[Learning]\r\nMinimumOfEach=99999999999\r\n", true, 0.75, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.section);
    TempFolder folder;
    // A main section comes first in the file, so the reader must find the Learning section by name
    // instead of reading the first one.
    folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n" + c.section);
    fs::StdFileSystem files;
    profile::FileProfileStore store(files);
    const auto settings = classifier::readLearningSettings(store, folder.programFolder());
    EXPECT_EQ(settings.enabled, c.enabled);
    EXPECT_EQ(settings.spamCutoff, c.cutoff);
    EXPECT_EQ(settings.minimumOfEach, c.minimum);
  }
}

}  // namespace
}  // namespace vorna::testing
