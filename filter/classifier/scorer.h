#pragma once
// A message's score from what was learned, as Robinson's refinement of Graham's method
// scores it: each token's spam probability from its counts, pulled towards a prior when
// it was seen in few messages; the most telling tokens combined with Fisher's
// chi-square method into a score from 0 (good) to 1 (spam), near 0.5 when the evidence
// is weak or points both ways.
#include <cstddef>
#include <vector>

#include "classifier/knowledge.h"

namespace vorna::classifier {

struct ScoringConstants {
  double strength = 1.0;         // how many messages' worth of weight the prior has
  double prior = 0.5;            // a token's probability before it was seen
  double minimumDeviation = 0.1; // tokens nearer 0.5 than this are not evidence
  std::size_t mostTelling = 150; // tokens combined at most
};

// The probability that a message with this token is spam, with the prior for rare tokens.
double tokenProbability(TokenCounts counts, MessageCounts messages, const ScoringConstants& constants);

// The score of a message from its tokens (tokenIdsOf).
double scoreOf(const Knowledge& knowledge, const std::vector<TokenId>& tokens,
               const ScoringConstants& constants = {});

// The probability of a chi-square value at least x2 with `freedom` (even) degrees of
// freedom.
double chiSquareTail(double x2, std::size_t freedom);

}  // namespace vorna::classifier
