#pragma once
// Teaching the filter: the store file loaded, messages learned into it, the file written
// back safely. The one way to learn, for `vorna learn` and VORNA.exe /learn today and
// for marking a fetched message later: learn a readable text (readable_text.h) as spam
// or good; it is known by its digest, so learning it again counts once and learning it
// as the other kind moves it.
#include <memory>
#include <string>

#include "classifier/knowledge.h"
#include "classifier/learning_settings.h"
#include "classifier/store_file.h"
#include "fs/file_system.h"

namespace vorna::classifier {

class Teacher {
 public:
  // Loads the store at path; state() tells how that went.
  Teacher(fs::FileSystem& files, std::string path, LearningSettings settings);

  StoreState state() const { return state_; }
  // A damaged or unreadable store is neither learned into nor written over: the user
  // decides what becomes of it.
  bool canLearn() const { return state_ == StoreState::Fresh || state_ == StoreState::Loaded; }

  LearnOutcome learn(std::string_view readableText, Kind kind, std::uint16_t day);

  // Prunes past the settings' bound and writes the file; false when it cannot be written
  // (the old file then stays as it was).
  bool save();

  MessageCounts messages() const { return knowledge_.messages(); }
  bool active() const { return isActive(settings_, knowledge_.messages()); }
  const Knowledge& knowledge() const { return knowledge_; }
  // A copy for the running filter's engine.
  std::shared_ptr<const Knowledge> snapshot() const { return std::make_shared<const Knowledge>(knowledge_); }

 private:
  fs::FileSystem& files_;
  std::string path_;
  LearningSettings settings_;
  StoreState state_;
  Knowledge knowledge_;
};

}  // namespace vorna::classifier
