/*
 * Checks that the learned judge only ever adds to what the fixed rules decide. Each message is run
 * through the header examination, the content rules and the last steps once with a judge and once
 * without. The two verdicts must match unless the judge is active and the message scores at or
 * above the spam cutoff. Judges wrap a trained or empty knowledge store in a shared filter. Both
 * tests reuse one small set of acceptance messages.
 */
#include "classifier/learned_filter.h"

#include <gtest/gtest.h>

#include "analysis/verdict.h"
#include "classifier/training_fixture.h"

namespace vorna::testing {
namespace {

// The verdict of the whole analysis for a message without relay addresses (no lookups).
analysis::Verdict verdictOf(const std::string& message, const analysis::LearnedJudge* learned) {
  // A sender on this list is decided by the header examination, so the learned judge is never
  // reached for it; acceptance message 1 comes from this address.
  const std::vector<std::string> safe = {"friend@example.org"};
  const auto examined = analysis::examineHeader(message, safe);
  // A header that decides on its own ends the analysis before the content rules or the learned
  // judge run.
  if (examined.decided) return *examined.decided;
  return analysis::lastSteps(analysis::contentVerdict(message), message, learned);
}

std::shared_ptr<const classifier::LearnedFilter> filterOf(classifier::Knowledge knowledge,
                                                          classifier::LearningSettings settings = {}) {
  return std::make_shared<const classifier::LearnedFilter>(
      std::make_shared<const classifier::Knowledge>(std::move(knowledge)), settings);
}

const std::vector<std::string>& acceptanceMessages() {
  // Built once on first use and shared by both tests; positions matter, since entry 4 is the new
  // spam and entry 5 the new good message.
  static const std::vector<std::string> messages = {
      "+OK\r\nFrom: a@example.org\r\n\r\nno subject at all\r\n.\r\n",
      "+OK\r\nFrom: <friend@example.org>\r\nSubject: Special offer today\r\n\r\ncheap replica watches\r\n.\r\n",
      "+OK\r\nSubject: x\r\nContent-Type: text/plain; charset=koi8-r\r\n\r\ntext\r\n.\r\n",
      "+OK\r\nSubject: Undelivered Mail\r\n\r\nreturned\r\n.\r\n",
      "+OK\r\n" + newSpam() + ".\r\n",
      "+OK\r\n" + newGood() + ".\r\n",
  };
  return messages;
}

TEST(LearnedFilter, UntilEnoughOfBothKindsIsLearnedNoVerdictChanges) {
  classifier::LearningSettings off;
  off.enabled = false;
  const std::vector<std::pair<std::string, std::shared_ptr<const classifier::LearnedFilter>>> judges = {
      {"fresh store", filterOf({})},
      {"19 of each", filterOf(trainedKnowledge(19))},
      {"switched off", filterOf(trainedKnowledge(), off)},
  };
  for (const auto& [name, judge] : judges) {
    EXPECT_FALSE(judge->active()) << name;
    for (const auto& message : acceptanceMessages()) {
      EXPECT_EQ(verdictOf(message, judge.get()), verdictOf(message, nullptr)) << name << ": " << message;
    }
  }
  // Twenty of each is the default minimum, so the trained store turns active exactly at that
  // count, one above the 19 case.
  EXPECT_TRUE(filterOf(trainedKnowledge(20))->active());
}

TEST(LearnedFilter, ATrainedStoreTagsWhatTheRulesLetThroughAndNothingElseChanges) {
  const auto judge = filterOf(trainedKnowledge());
  const auto& messages = acceptanceMessages();
  const auto spam = verdictOf(messages[4], judge.get());
  EXPECT_TRUE(spam.spam);
  // The reason is the word Learned, three spaces, then the score as scoreText prints it with three
  // decimals.
  EXPECT_EQ(spam.Motivo, "Learned   " + classifier::scoreText(judge->score(messages[4])));
  EXPECT_GE(judge->score(messages[4]), judge->settings().spamCutoff);
  EXPECT_FALSE(verdictOf(messages[4], nullptr).spam) << "the fixed rules alone let it through";
  // The safe sender is never scored; the rules' own reasons stay; good mail stays clean.
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u}) {
    EXPECT_EQ(verdictOf(messages[i], judge.get()), verdictOf(messages[i], nullptr)) << messages[i];
  }
}

TEST(LearnedFilter, AMessageScoresTheSameAsHeldAndAsSaved) {
  const auto judge = filterOf(trainedKnowledge());
  // The held form adds a status line before the message and a lone dot after it; the scores only
  // match if reading ignores both.
  EXPECT_EQ(judge->score("+OK 99 octets\r\n" + newSpam() + ".\r\n"), judge->score(newSpam()));
}

}  // namespace
}  // namespace vorna::testing
