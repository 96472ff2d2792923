#include "classifier/teacher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "classifier/file_store_locker.h"
#include "classifier/readable_text.h"
#include "classifier/training_fixture.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using classifier::Kind;
using classifier::Teacher;

std::string readable(int kind, int n) { return classifier::readableTextOf(madeUpMessage(kind, n)); }

std::optional<Kind> kindIn(const classifier::Knowledge& knowledge, int kind, int n) {
  return knowledge.kindOf(classifier::messageDigestOf(readable(kind, n)));
}

struct Store {
  TempFolder folder;
  fs::StdFileSystem files;
  classifier::FileStoreLocker locker;
  std::string path = folder.file("VORNA.LRN");

  classifier::Knowledge read() const { return classifier::loadStore(files, path).knowledge; }
};

// Two `learn` runs at once: both read the store, then each learns into it in turn. The
// one that commits last learns on top of what the first wrote instead of over it.
TEST(Teacher, TwoTeachersAtOnceKeepEachOthersMessages) {
  Store store;
  ASSERT_TRUE(classifier::saveStore(store.files, store.path, trainedKnowledge(2)));
  Teacher first(store.files, store.locker, store.path, {});
  Teacher second(store.files, store.locker, store.path, {});
  first.note(readable(0, 10), Kind::Spam, 5);
  first.note(readable(0, 11), Kind::Spam, 5);
  second.note(readable(1, 10), Kind::Good, 5);
  second.note(readable(0, 11), Kind::Good, 5);  // taught as spam by the first: moved

  Teacher::Outcomes firstOutcomes, secondOutcomes;
  ASSERT_EQ(first.commit(firstOutcomes), Teacher::Commit::Written);
  ASSERT_EQ(second.commit(secondOutcomes), Teacher::Commit::Written);
  EXPECT_EQ(firstOutcomes.learned, 2u);
  EXPECT_EQ(secondOutcomes.learned, 1u);
  EXPECT_EQ(secondOutcomes.moved, 1u);

  const auto knowledge = store.read();
  EXPECT_EQ(knowledge.messages(), (classifier::MessageCounts{3, 4}));
  EXPECT_EQ(kindIn(knowledge, 0, 0), Kind::Spam);  // what was there before both
  EXPECT_EQ(kindIn(knowledge, 0, 10), Kind::Spam);
  EXPECT_EQ(kindIn(knowledge, 0, 11), Kind::Good);
  EXPECT_EQ(kindIn(knowledge, 1, 10), Kind::Good);
  EXPECT_EQ(second.messages(), knowledge.messages());
}

// A teacher that finds the store locked waits, and then learns into the file the holder
// wrote, not into the one it read before.
TEST(Teacher, ATeacherWaitsForTheLockAndLearnsOnTopOfWhatTheHolderWrote) {
  Store store;
  Teacher waiting(store.files, store.locker, store.path, {});
  waiting.note(readable(1, 20), Kind::Good, 5);

  auto held = store.locker.lock(store.path);
  ASSERT_TRUE(held);
  std::atomic<bool> done{false};
  Teacher::Commit result{};
  Teacher::Outcomes outcomes;
  std::thread other([&] {
    result = waiting.commit(outcomes);
    done = true;
  });
  // The holder writes while the other waits: its file must stay as written until the
  // lock is let go.
  const auto holders = trainedKnowledge(3);
  ASSERT_TRUE(classifier::saveStore(store.files, store.path, holders));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(done);
  EXPECT_EQ(store.read().messages(), holders.messages());
  held.reset();
  other.join();

  EXPECT_EQ(result, Teacher::Commit::Written);
  const auto knowledge = store.read();
  EXPECT_EQ(knowledge.messages(), (classifier::MessageCounts{3, 4}));
  EXPECT_EQ(kindIn(knowledge, 0, 2), Kind::Spam);
  EXPECT_EQ(kindIn(knowledge, 1, 20), Kind::Good);
}

// A lock held past the wait: nothing is learned or written, and what was noted is still
// learned by a later commit.
TEST(Teacher, ALockHeldPastTheWaitLeavesTheStoreAsItWas) {
  Store store;
  ASSERT_TRUE(classifier::saveStore(store.files, store.path, trainedKnowledge(1)));
  const auto before = store.files.readAll(store.path);
  classifier::FileStoreLocker impatient(std::chrono::milliseconds(100));
  Teacher teacher(store.files, impatient, store.path, {});
  teacher.note(readable(0, 30), Kind::Spam, 5);
  Teacher::Outcomes outcomes;
  {
    const auto held = store.locker.lock(store.path);
    ASSERT_TRUE(held);
    EXPECT_EQ(teacher.commit(outcomes), Teacher::Commit::Busy);
    EXPECT_EQ(store.files.readAll(store.path), before);
    EXPECT_EQ(outcomes.learned, 0u);
  }
  EXPECT_EQ(teacher.commit(outcomes), Teacher::Commit::Written);
  EXPECT_EQ(outcomes.learned, 1u);
  EXPECT_EQ(kindIn(store.read(), 0, 30), Kind::Spam);
  // Nothing new to learn: the file is not written again.
  teacher.note(readable(0, 30), Kind::Spam, 6);
  const auto after = store.files.readAll(store.path);
  EXPECT_EQ(teacher.commit(outcomes), Teacher::Commit::Unchanged);
  EXPECT_EQ(outcomes.alreadyKnown, 1u);
  EXPECT_EQ(store.files.readAll(store.path), after);
}

}  // namespace
}  // namespace vorna::testing
