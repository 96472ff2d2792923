#include "classifier/store_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "classifier/file_store_locker.h"
#include "classifier/teacher.h"
#include "classifier/training_fixture.h"
#include "support/temp_folder.h"
#include "test_build_version.h"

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
  EXPECT_EQ(classifier::encodeStore(loaded.knowledge), classifier::encodeStore(knowledge));
}

TEST(StoreFile, NoFileIsAFreshStore) {
  TempFolder folder;
  fs::StdFileSystem files;
  const auto loaded = classifier::loadStore(files, folder.file("VORNA.LRN"));
  EXPECT_EQ(loaded.state, StoreState::Fresh);
  EXPECT_EQ(loaded.knowledge.messages(), classifier::MessageCounts{});
}

// Any change to a store (a byte changed, the file cut or lengthened) refuses it whole.
TEST(StoreFile, ADamagedStoreIsRefused) {
  const auto good = classifier::encodeStore(trainedKnowledge(3));
  ASSERT_TRUE(classifier::decodeStore(good));
  std::vector<std::pair<std::string, std::string>> damaged = {
      {"empty", ""},
      {"cut in the middle", good.substr(0, good.size() / 2)},
      {"cut by one byte", good.substr(0, good.size() - 1)},
      {"a byte more", good + "x"},
      {"another file", "[VORNA]\r\nLanguage=2\r\n"},
  };
  for (const std::size_t at : std::vector<std::size_t>{0, 9, 13, 16, 40, good.size() / 2, good.size() - 1}) {
    auto changed = good;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    damaged.emplace_back("byte " + std::to_string(at) + " changed", changed);
  }
  for (const auto& [name, bytes] : damaged) EXPECT_FALSE(classifier::decodeStore(bytes)) << name;

  TempFolder folder;
  fs::StdFileSystem files;
  folder.write("VORNA.LRN", damaged[1].second);
  EXPECT_EQ(classifier::loadStore(files, folder.file("VORNA.LRN")).state, StoreState::Damaged);
  // Nothing is learned into it nor written over it: the user decides what becomes of it.
  classifier::FileStoreLocker locker;
  classifier::Teacher teacher(files, locker, folder.file("VORNA.LRN"), {});
  EXPECT_FALSE(teacher.canLearn());
  teacher.note(classifier::readableTextOf(newSpam()), classifier::Kind::Spam, 1);
  classifier::Teacher::Outcomes outcomes;
  EXPECT_EQ(teacher.commit(outcomes), classifier::Teacher::Commit::Unusable);
  EXPECT_EQ(folder.read("VORNA.LRN"), damaged[1].second);
}

// The store the first VORNA that learned wrote (store format 1, tokenizer 1) after
// `vorna learn spam` of the first message below and `vorna learn ham` of the second.
const char* const kFirstStore = TEST_SOURCE_DIR "/tests/classifier/fixtures/first-format.LRN";
std::string firstSpam() {
  return messageOf("deals@promo.example.biz", "Cheap pills", "cheap pills approved today");
}
std::string firstGood() {
  return messageOf("colleague@work.example.org", "Meeting notes", "agenda for the meeting tomorrow");
}

std::uint32_t numberAt(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

// The store with its format and tokenizer versions (bytes 8 and 12) set, and its checksum
// (FNV-1a 64 of all before it, the last 8 bytes) made right again.
std::string withVersions(std::string bytes, std::uint32_t format, std::uint32_t tokenizer) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[8 + i] = static_cast<char>((format >> (8 * i)) & 0xFF);
    bytes[12 + i] = static_cast<char>((tokenizer >> (8 * i)) & 0xFF);
  }
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i + 8 < bytes.size(); ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  for (std::size_t i = 0; i < 8; ++i) bytes[bytes.size() - 8 + i] = static_cast<char>((hash >> (8 * i)) & 0xFF);
  return bytes;
}

void expectTheFirstStoresLessons(const classifier::Knowledge& knowledge) {
  EXPECT_EQ(knowledge.messages(), (classifier::MessageCounts{1, 1}));
  const auto counts = [&](const char* token) { return knowledge.tokens().find(classifier::tokenIdOf("", token)); };
  EXPECT_EQ(counts("cheap").spam, 1u);
  EXPECT_EQ(counts("subject:pills").spam, 1u);
  EXPECT_EQ(counts("meeting").good, 1u);
  EXPECT_EQ(counts("from:email:work.example.org").good, 1u);
  EXPECT_EQ(counts("content-type:text/plain").spam + counts("content-type:text/plain").good, 2u);
  EXPECT_EQ(knowledge.kindOf(classifier::messageDigestOf(classifier::readableTextOf(firstSpam()))),
            classifier::Kind::Spam);
  EXPECT_EQ(knowledge.kindOf(classifier::messageDigestOf(classifier::readableTextOf(firstGood()))),
            classifier::Kind::Good);
}

// What a user taught is never refused because the tokenizer changed since: a store of
// another tokenizer (older, or newer after going back to an older program) is read as
// it is. Only a store format this program does not know is refused.
TEST(StoreFile, AStoreOfAnotherTokenizerIsReadAsItIs) {
  fs::StdFileSystem files;
  const auto first = files.readAll(kFirstStore);
  ASSERT_TRUE(first);
  ASSERT_EQ(numberAt(*first, 8), 1u);
  ASSERT_EQ(numberAt(*first, 12), 1u);
  for (const auto tokenizer : {classifier::kTokenizerVersion - 1, classifier::kTokenizerVersion,
                                classifier::kTokenizerVersion + 1}) {
    SCOPED_TRACE(tokenizer);
    const auto knowledge = classifier::decodeStore(withVersions(*first, 1, tokenizer));
    ASSERT_TRUE(knowledge);
    expectTheFirstStoresLessons(*knowledge);
  }
  EXPECT_FALSE(classifier::decodeStore(withVersions(*first, classifier::kStoreFormat + 1, 1)));
}

// The first store goes on: it is used as it is, what is taught now is learned on top of
// it, and it is written again in this program's versions.
TEST(StoreFile, TheFirstStoreIsUsedAndLearnedOnTop) {
  TempFolder folder;
  fs::StdFileSystem files;
  std::filesystem::copy_file(kFirstStore, folder.file("VORNA.LRN"));
  const auto path = folder.file("VORNA.LRN");
  ASSERT_EQ(classifier::loadStore(files, path).state, StoreState::Loaded);
  expectTheFirstStoresLessons(classifier::loadStore(files, path).knowledge);

  classifier::FileStoreLocker locker;
  classifier::Teacher teacher(files, locker, path, {});
  teacher.note(classifier::readableTextOf(firstSpam()), classifier::Kind::Spam, 9000);
  teacher.note(classifier::readableTextOf(newGood()), classifier::Kind::Good, 9000);
  classifier::Teacher::Outcomes outcomes;
  ASSERT_EQ(teacher.commit(outcomes), classifier::Teacher::Commit::Written);
  EXPECT_EQ(outcomes.alreadyKnown, 1u);
  EXPECT_EQ(outcomes.learned, 1u);

  const auto written = files.readAll(path);
  ASSERT_TRUE(written);
  EXPECT_EQ(numberAt(*written, 8), classifier::kStoreFormat);
  EXPECT_EQ(numberAt(*written, 12), classifier::kTokenizerVersion);
  const auto loaded = classifier::loadStore(files, path);
  ASSERT_EQ(loaded.state, StoreState::Loaded);
  EXPECT_EQ(loaded.knowledge.messages(), (classifier::MessageCounts{1, 2}));
  EXPECT_EQ(loaded.knowledge.tokens().find(classifier::tokenIdOf("", "cheap")).spam, 1u);
  EXPECT_EQ(loaded.knowledge.tokens().find(classifier::tokenIdOf("", "meeting")).good, 2u);  // and newGood's
}

}  // namespace
}  // namespace vorna::testing
