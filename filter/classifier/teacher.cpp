/*
 * Owns the learned knowledge and the store file's path: the constructor loads the file once, learn
 * changes only memory, and save prunes and writes it back.
 */
#include "classifier/teacher.h"

namespace vorna::classifier {

Teacher::Teacher(fs::FileSystem& files, std::string path, LearningSettings settings)
    : files_(files), path_(std::move(path)), settings_(settings) {
  auto loaded = loadStore(files_, path_);
  state_ = loaded.state;
  knowledge_ = std::move(loaded.knowledge);
}

LearnOutcome Teacher::learn(std::string_view readableText, Kind kind, std::uint16_t day) {
  return knowledge_.learn(readableText, kind, day);
}

bool Teacher::save() {
  if (!canLearn()) return false;
  knowledge_.prune(settings_.maxTokens);
  if (!saveStore(files_, path_, knowledge_)) return false;
  // A fresh store becomes Loaded once written.
  state_ = StoreState::Loaded;
  return true;
}

}  // namespace vorna::classifier
