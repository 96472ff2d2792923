#pragma once
// Teaching the filter: messages noted as spam or good, then learned into the store file
// in one step under the store's lock (store_lock.h): the file is read as it is at that
// moment, what was noted is learned into it, and it is written back safely. So two
// teachers at once (two `learn` runs, or a run and the running filter when a message is
// marked in its window) never lose each other's work: the later one learns on top of
// what the earlier one wrote. The one way to learn, for `vorna learn` and VORNA.exe
// /learn today and for marking a fetched message later. A message is known by its
// digest, so learning it again counts once and learning it as the other kind moves it,
// whichever teacher learned it first.
#include <memory>
#include <string>
#include <vector>

#include "classifier/knowledge.h"
#include "classifier/learning_settings.h"
#include "classifier/store_file.h"
#include "classifier/store_lock.h"
#include "fs/file_system.h"

namespace vorna::classifier {

class Teacher {
 public:
  // Reads the store at path, to say how it is (state()) and what it holds.
  Teacher(fs::FileSystem& files, StoreLocker& locker, std::string path, LearningSettings settings);

  StoreState state() const { return state_; }
  // A damaged or unreadable store is neither learned into nor written over: the user
  // decides what becomes of it.
  bool canLearn() const { return state_ == StoreState::Fresh || state_ == StoreState::Loaded; }

  // Notes a message to learn; its digest and tokens are worked out now, outside the lock.
  void note(std::string_view readableText, Kind kind, std::uint16_t day);
  // The tokens noted and not learned yet: a long run commits when they grow, so that
  // what it holds stays bounded.
  std::size_t notedTokens() const { return notedTokens_; }

  struct Outcomes {
    std::size_t learned = 0, alreadyKnown = 0, moved = 0;
  };
  enum class Commit {
    Written,     // learned and written
    Unchanged,   // every message noted was known already as its kind: nothing to write
    Busy,        // the lock could not be had: nothing learned
    Unusable,    // the file is damaged or unreadable now: neither learned into nor written over
    NotWritten,  // it could not be written: the old file stays
  };
  // Under the store's lock: reads the file as it is, learns what was noted into it (each
  // outcome, added to outcomes, as against that file), prunes past the settings' bound
  // and writes it; what was noted is then done with. When it fails, what was noted stays
  // noted and the file stays as it was.
  Commit commit(Outcomes& outcomes);

  // What the store held when last read or written by this teacher.
  MessageCounts messages() const { return knowledge_.messages(); }
  bool active() const { return isActive(settings_, knowledge_.messages()); }
  const Knowledge& knowledge() const { return knowledge_; }
  // A copy for the running filter's engine.
  std::shared_ptr<const Knowledge> snapshot() const { return std::make_shared<const Knowledge>(knowledge_); }

 private:
  struct Lesson {
    MessageDigest digest;
    std::vector<TokenId> tokens;
    Kind kind;
    std::uint16_t day;
  };

  fs::FileSystem& files_;
  StoreLocker& locker_;
  std::string path_;
  LearningSettings settings_;
  StoreState state_;
  Knowledge knowledge_;
  std::vector<Lesson> noted_;
  std::size_t notedTokens_ = 0;
};

}  // namespace vorna::classifier
