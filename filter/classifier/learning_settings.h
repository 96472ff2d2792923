#pragma once
// The classifier's settings, in a section of their own in VORNA.INI:
//
//   [Learning]
//   Enabled=1          ; 0: the fixed rules alone judge
//   SpamCutoff=0.750   ; a score at or above it is spam
//   MinimumOfEach=20   ; messages of each kind learned before it acts (1..100000)
//
// and the rules that follow from them: the classifier acts only once it has learned
// enough of both kinds, and below the spam cut-off a score is unsure down to the good
// cut-off (which only `vorna classify` shows: unsure mail is not tagged).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "classifier/knowledge.h"
#include "profile/profile_store.h"
#include "settings/program_files.h"

namespace vorna::classifier {

inline constexpr const char* kLearningSection = "Learning";

struct LearningSettings {
  bool enabled = true;
  // Chosen on the development mail only (bench/learning_folds.cpp): the highest cut-off at
  // which every way of learning there catches at least 95 % of the spam while tagging at
  // most 0.25 % of the good mail.
  double spamCutoff = 0.75;
  double goodCutoff = 0.2;
  std::uint32_t minimumOfEach = 20;  // learned messages of each kind before it acts
  std::size_t maxTokens = 1'500'000;  // the store is pruned past this
};

LearningSettings readLearningSettings(profile::ProfileStore& store, const settings::ProgramFolder& folder);

// A cut-off as written in the file: a decimal number above 0.5 and at most 1, read
// without the locale; anything else is not one.
std::optional<double> parseCutoff(std::string_view text);

bool isActive(const LearningSettings& settings, MessageCounts learned);

enum class Judgement { Spam, Unsure, Good };
Judgement judgementOf(double score, const LearningSettings& settings);
std::string_view judgementName(Judgement judgement);  // "spam", "unsure", "good"

// A score as shown: three decimals, cut rather than rounded, so 0.9996 shows "0.999".
std::string scoreText(double score);

}  // namespace vorna::classifier
