#include "classifier/teacher.h"

namespace vorna::classifier {

Teacher::Teacher(fs::FileSystem& files, StoreLocker& locker, std::string path, LearningSettings settings)
    : files_(files), locker_(locker), path_(std::move(path)), settings_(settings) {
  auto loaded = loadStore(files_, path_);
  state_ = loaded.state;
  knowledge_ = std::move(loaded.knowledge);
}

void Teacher::note(std::string_view readableText, Kind kind, std::uint16_t day) {
  auto tokens = tokenIdsOf(readableText);
  notedTokens_ += tokens.size();
  noted_.push_back({messageDigestOf(readableText), std::move(tokens), kind, day});
}

Teacher::Commit Teacher::commit(Outcomes& outcomes) {
  if (!canLearn()) return Commit::Unusable;
  if (noted_.empty()) return Commit::Unchanged;
  const auto held = locker_.lock(path_);
  if (!held) return Commit::Busy;
  // What another teacher wrote since this one last read the file is learned on top of.
  auto current = loadStore(files_, path_);
  if (current.state != StoreState::Fresh && current.state != StoreState::Loaded) {
    state_ = current.state;
    return Commit::Unusable;
  }
  Outcomes these;
  for (const auto& lesson : noted_) {
    switch (current.knowledge.learn(lesson.digest, lesson.tokens, lesson.kind, lesson.day)) {
      case LearnOutcome::Learned: ++these.learned; break;
      case LearnOutcome::AlreadyKnown: ++these.alreadyKnown; break;
      case LearnOutcome::Moved: ++these.moved; break;
    }
  }
  const bool changed = these.learned + these.moved > 0;
  if (changed) {
    current.knowledge.prune(settings_.maxTokens);
    if (!saveStore(files_, path_, current.knowledge)) return Commit::NotWritten;
  }
  state_ = current.state == StoreState::Fresh && !changed ? StoreState::Fresh : StoreState::Loaded;
  knowledge_ = std::move(current.knowledge);
  noted_.clear();
  notedTokens_ = 0;
  outcomes.learned += these.learned;
  outcomes.alreadyKnown += these.alreadyKnown;
  outcomes.moved += these.moved;
  return changed ? Commit::Written : Commit::Unchanged;
}

}  // namespace vorna::classifier
