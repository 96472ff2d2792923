/*
 * Scores a message by reducing it to its readable text, turning that text into token ids and
 * scoring them against the knowledge snapshot. Judge gives a verdict only for spam, with the score
 * shown to three decimals.
 */
#include "classifier/learned_filter.h"

namespace vorna::classifier {

double LearnedFilter::score(std::string_view message) const { return scoreReadable(readableTextOf(message)); }

double LearnedFilter::scoreReadable(std::string_view readableText) const {
  return scoreOf(*knowledge_, tokenIdsOf(readableText));
}

std::optional<analysis::Verdict> LearnedFilter::judge(std::string_view messageText) const {
  if (!active()) return std::nullopt;
  const auto value = score(messageText);
  if (judgementOf(value, settings_) != Judgement::Spam) return std::nullopt;
  return analysis::Verdict{true, std::string(analysis::kLearnedPrefix) + scoreText(value)};
}

}  // namespace vorna::classifier
