#include "classifier/scorer.h"

#include <algorithm>
#include <cmath>

namespace vorna::classifier {

double tokenProbability(TokenCounts counts, MessageCounts messages, const ScoringConstants& constants) {
  if (counts.spam + counts.good == 0 || messages.spam == 0 || messages.good == 0) return constants.prior;
  // The share of each kind's messages that had the token, so that learning more of one
  // kind does not by itself make its tokens look like it.
  const double spamRatio = std::min(1.0, counts.spam / static_cast<double>(messages.spam));
  const double goodRatio = std::min(1.0, counts.good / static_cast<double>(messages.good));
  const double p = spamRatio / (spamRatio + goodRatio);
  // How much the counts are believed: a message of the kind learned more often weighs
  // as a fraction of one of the other, so that 0 of 100 spam beside 19 of 500 good is
  // not taken for the same certainty as 0 of 500 beside 19 of 500.
  const double spamPerGood = std::min(1.0, static_cast<double>(messages.spam) / messages.good);
  const double goodPerSpam = std::min(1.0, static_cast<double>(messages.good) / messages.spam);
  const double weight = counts.spam * goodPerSpam + counts.good * spamPerGood;
  return (constants.strength * constants.prior + weight * p) / (constants.strength + weight);
}

double chiSquareTail(double x2, std::size_t freedom) {
  const double m = x2 / 2.0;
  double term = std::exp(-m);
  double sum = term;
  for (std::size_t i = 1; i < freedom / 2; ++i) {
    term *= m / static_cast<double>(i);
    sum += term;
  }
  return std::min(sum, 1.0);
}

double scoreOf(const Knowledge& knowledge, const std::vector<TokenId>& tokens, const ScoringConstants& constants) {
  const auto messages = knowledge.messages();
  std::vector<double> evidence;
  evidence.reserve(tokens.size());
  constexpr std::size_t kLookAhead = 16;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i + kLookAhead < tokens.size()) knowledge.tokens().prefetch(tokens[i + kLookAhead]);
    const auto counts = knowledge.tokens().find(tokens[i]);
    if (counts.spam == 0 && counts.good == 0) continue;
    const double p = tokenProbability(counts, messages, constants);
    if (std::abs(p - 0.5) >= constants.minimumDeviation) evidence.push_back(p);
  }
  if (evidence.empty()) return 0.5;
  if (evidence.size() > constants.mostTelling) {
    const auto cut = evidence.begin() + static_cast<std::ptrdiff_t>(constants.mostTelling);
    std::nth_element(evidence.begin(), cut, evidence.end(),
                     [](double a, double b) { return std::abs(a - 0.5) > std::abs(b - 0.5); });
    evidence.erase(cut, evidence.end());
  }
  // Fisher: -2 sum ln p is chi-square with 2n degrees of freedom when the p are uniform.
  double logGood = 0;  // sum ln p: strongly negative when the tokens say good
  double logSpam = 0;  // sum ln (1 - p): strongly negative when they say spam
  for (const double p : evidence) {
    logGood += std::log(p);
    logSpam += std::log1p(-p);
  }
  const auto freedom = 2 * evidence.size();
  const double goodness = chiSquareTail(-2.0 * logGood, freedom);  // near 0: good evidence
  const double spamminess = chiSquareTail(-2.0 * logSpam, freedom);  // near 0: spam evidence
  return (1.0 + goodness - spamminess) / 2.0;
}

}  // namespace vorna::classifier
