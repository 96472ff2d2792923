#pragma once
// The classifier as the analysis's last step: a snapshot of what was learned and the
// settings, scoring the messages the fixed rules let through. Immutable once made, so
// the engine's thread may use it while the program learns into the next one.
#include <memory>

#include "analysis/learned_step.h"
#include "classifier/knowledge.h"
#include "classifier/learning_settings.h"
#include "classifier/readable_text.h"
#include "classifier/scorer.h"

namespace vorna::classifier {

class LearnedFilter final : public analysis::LearnedJudge {
 public:
  LearnedFilter(std::shared_ptr<const Knowledge> knowledge, LearningSettings settings)
      : knowledge_(std::move(knowledge)), settings_(settings) {}

  // Acting: enabled, and enough of both kinds learned.
  bool active() const { return isActive(settings_, knowledge_->messages()); }
  // The score of a message (or of a reply to RETR as the filter holds it).
  double score(std::string_view message) const;
  double scoreReadable(std::string_view readableText) const;

  std::optional<analysis::Verdict> judge(std::string_view messageText) const override;

  const LearningSettings& settings() const { return settings_; }
  const Knowledge& knowledge() const { return *knowledge_; }

 private:
  std::shared_ptr<const Knowledge> knowledge_;
  LearningSettings settings_;
};

}  // namespace vorna::classifier
