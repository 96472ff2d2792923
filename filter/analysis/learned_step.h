#pragma once
// The last step of the analysis: what the user taught the filter judges a message the
// fixed rules let through. The analysis knows it only by this interface; how it scores
// lives in classifier/.
#include <optional>
#include <string_view>

#include "analysis/verdict.h"

namespace vorna::analysis {

// Ten characters wide, as the other reasons; the score follows with three decimals.
inline constexpr std::string_view kLearnedPrefix = "Learned   ";

class LearnedJudge {
 public:
  virtual ~LearnedJudge() = default;
  // Spam with its reason, or nothing when the message stays clean. Called on the
  // engine's thread with the text the analysis reads (a reply to RETR as held).
  virtual std::optional<Verdict> judge(std::string_view messageText) const = 0;
};

// The verdict after the fixed content rules: their verdict when it is spam, else the
// learned judge's (when there is one).
Verdict lastSteps(Verdict contentRules, std::string_view messageText, const LearnedJudge* learned);

}  // namespace vorna::analysis
