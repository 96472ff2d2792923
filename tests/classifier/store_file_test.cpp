/*
 * Checks the learned store's file format and its saving and loading. A save replaces the previous
 * file without leaving a second file beside it. A load reports whether the store was fresh, loaded
 * or damaged, and encoding a loaded store gives back the same bytes. Any damage makes decoding
 * fail as a whole, and a teacher given a damaged store neither learns into it nor writes over it.
 */
#include "classifier/store_file.h"

#include <gtest/gtest.h>

#include "classifier/teacher.h"
#include "classifier/training_fixture.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using classifier::StoreState;

TEST(StoreFile, WrittenBesideTheOldOneAndReadBackAsItWas) {
  TempFolder folder;
  fs::StdFileSystem files;
  const auto path = folder.file("VORNA.LRN");
  const auto knowledge = trainedKnowledge();
  folder.write("VORNA.LRN", "the previous store");
  ASSERT_TRUE(classifier::saveStore(files, path, knowledge));
  // The name with .new appended must not remain once a save has succeeded.
  EXPECT_FALSE(folder.exists("VORNA.LRN.new"));
  const auto loaded = classifier::loadStore(files, path);
  ASSERT_EQ(loaded.state, StoreState::Loaded);
  EXPECT_EQ(loaded.knowledge.messages(), knowledge.messages());
  EXPECT_EQ(loaded.knowledge.tokens().size(), knowledge.tokens().size());
  EXPECT_EQ(loaded.knowledge.learned(), knowledge.learned());
  knowledge.tokens().forEach([&](const classifier::TokenTable::Entry& entry) {
    EXPECT_EQ(loaded.knowledge.tokens().find(entry.id).spam, entry.counts.spam);
    EXPECT_EQ(loaded.knowledge.tokens().find(entry.id).good, entry.counts.good);
  });
  // Equal encodings show that the message counts, tokens and learned record survive the round trip
  // byte for byte.
  EXPECT_EQ(classifier::encodeStore(loaded.knowledge), classifier::encodeStore(knowledge));
}

TEST(StoreFile, NoFileIsAFreshStore) {
  TempFolder folder;
  fs::StdFileSystem files;
  const auto loaded = classifier::loadStore(files, folder.file("VORNA.LRN"));
  // A missing file is not an error: the store simply starts with zero messages of each kind.
  EXPECT_EQ(loaded.state, StoreState::Fresh);
  EXPECT_EQ(loaded.knowledge.messages(), classifier::MessageCounts{});
}

// Any change to a store (a byte changed, the file cut or lengthened, another version)
// refuses it whole.
TEST(StoreFile, ADamagedStoreIsRefused) {
  // The undamaged encoding must decode first, so that each failure below comes from the damage
  // alone.
  const auto good = classifier::encodeStore(trainedKnowledge(3));
  ASSERT_TRUE(classifier::decodeStore(good));
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"empty", ""},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut by one byte", good.substr(0, good.size() - 1)},
      {"a byte more", good + "x"},
      {"another file", "[VORNA]\r\nLanguage=2\r\n"},
  };
  for (const std::size_t at : std::vector<std::size_t>{0, 9, 16, 40, good.size() / 2, good.size() - 1}) {
    auto changed = good;
    // Flipping bit 0x20 at offsets from the first byte through the middle to the last, so that a
    // single changed byte anywhere is caught.
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    damaged.emplace_back("byte " + std::to_string(at) + " changed", changed);
  }
  for (const auto& [name, bytes] : damaged) EXPECT_FALSE(classifier::decodeStore(bytes)) << name;

  TempFolder folder;
  fs::StdFileSystem files;
  // The file cut in half sits where the store is expected, so loading finds it but cannot read it.
  folder.write("VORNA.LRN", damaged[1].second);
  EXPECT_EQ(classifier::loadStore(files, folder.file("VORNA.LRN")).state, StoreState::Damaged);
  // Nothing is learned into it nor written over it: the user decides what becomes of it.
  classifier::Teacher teacher(files, folder.file("VORNA.LRN"), {});
  EXPECT_FALSE(teacher.canLearn());
  EXPECT_FALSE(teacher.save());
  // The damaged bytes must still be on disk, unchanged, after the refused save.
  EXPECT_EQ(folder.read("VORNA.LRN"), damaged[1].second);
}

}  // namespace
}  // namespace vorna::testing
