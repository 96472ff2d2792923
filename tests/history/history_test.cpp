#include "history/history.h"

#include <gtest/gtest.h>

#include "classifier/file_store_locker.h"
#include "classifier/readable_text.h"
#include "classifier/training_fixture.h"
#include "history/journal.h"
#include "history/judged_message.h"
#include "history/recorder.h"
#include "support/fakes.h"
#include "support/refusing_writes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using classifier::Kind;
using history::EntryId;
using history::HistoryEntry;

HistoryEntry sampleEntry(int n) {
  HistoryEntry e;
  e.when = {2024, 3, 9, 14, 5, n % 60, 6};
  e.account = 1 + n % 3;
  e.sender = "sender" + std::to_string(n) + "@example.org";
  e.subject = "Subject è " + std::to_string(n);
  e.size = 1000u + static_cast<unsigned>(n);
  e.spam = n % 2 == 0;
  e.reason = e.spam ? "KeyWord   " : "";
  if (n % 3 == 0) e.score = 0.25 + n / 1000.0;
  return e;
}

struct Fixture {
  TempFolder folder;
  RefusingFiles files;
  classifier::FileStoreLocker locker;
  history::History make(history::HistoryLimits limits = {}) {
    return history::History(files, locker, folder.programFolder(), limits);
  }
  std::string journalName() const { return std::string("History") + kSeparator + "journal"; }
  std::string textName(EntryId id) const { return std::string("History") + kSeparator + std::to_string(id) + ".txt"; }
};

std::vector<EntryId> idsOf(const std::vector<HistoryEntry>& entries) {
  std::vector<EntryId> ids;
  for (const auto& e : entries) ids.push_back(e.id);
  return ids;
}

// Everything an entry holds comes back as written, through a new history on the same
// folder (the program started again), and its text with it.
TEST(History, EntriesAndTextsReadBackAfterARestart) {
  Fixture f;
  std::vector<HistoryEntry> written;
  {
    auto history = f.make();
    for (int n = 0; n < 4; ++n) {
      const auto id = history.record(sampleEntry(n), "text of " + std::to_string(n));
      ASSERT_TRUE(id);
      auto e = sampleEntry(n);
      e.id = *id;
      e.textBytes = ("text of " + std::to_string(n)).size();
      written.push_back(e);
    }
    ASSERT_EQ(history.setLearned({written[1].id}, Kind::Spam), std::vector<EntryId>{written[1].id});
    written[1].learned = Kind::Spam;
  }
  auto again = f.make();
  EXPECT_EQ(again.entries(), written);
  EXPECT_EQ(idsOf(written), (std::vector<EntryId>{1, 2, 3, 4}));
  EXPECT_EQ(again.readableText(3), "text of 2");
  EXPECT_EQ(again.record(sampleEntry(9), "later"), EntryId{5});  // ids go on from the last
}

// The bound by number: the oldest entries go, with their texts; the journal is compacted
// so it stays bounded too.
TEST(History, KeepsTheNewestEntriesAndDropsTheOldestWithTheirTexts) {
  Fixture f;
  auto history = f.make({.entries = 5, .textBytes = 1 << 20, .spareRecords = 20});
  for (int n = 0; n < 100; ++n) ASSERT_TRUE(history.record(sampleEntry(n), "text " + std::to_string(n)));
  EXPECT_EQ(idsOf(history.entries()), (std::vector<EntryId>{96, 97, 98, 99, 100}));
  EXPECT_FALSE(f.folder.exists(f.textName(95)));
  EXPECT_FALSE(f.folder.exists(f.textName(1)));
  EXPECT_TRUE(f.folder.exists(f.textName(96)));
  EXPECT_FALSE(history.readableText(95));
  EXPECT_EQ(f.files.filesIn(f.folder.file("History")).size(), 5u + 2u);  // the texts, the journal, its lock
  const auto journal = history::readJournal(f.folder.read(f.journalName()));
  EXPECT_LE(journal.records, 5u + 20u + 2u);  // compacted when it passed the live entries and the spare
}

// The bound on disk: texts past the byte budget drop the oldest entries, never the newest.
TEST(History, KeepsItsTextsWithinTheirBudget) {
  Fixture f;
  auto history = f.make({.entries = 1000, .textBytes = 2500});
  for (int n = 0; n < 6; ++n) ASSERT_TRUE(history.record(sampleEntry(n), std::string(1000, static_cast<char>('a' + n))));
  EXPECT_EQ(idsOf(history.entries()), (std::vector<EntryId>{5, 6}));
  ASSERT_TRUE(history.record(sampleEntry(7), std::string(4000, 'z')));  // larger than the budget alone
  EXPECT_EQ(idsOf(history.entries()), (std::vector<EntryId>{7}));
}

// A crash while a record was appended leaves it cut: what came before stands, and the
// next record is written after a journal made whole again, so it is read too.
TEST(History, ACutLastRecordIsIgnoredAndLaterRecordsAreKept) {
  Fixture f;
  auto history = f.make();
  ASSERT_TRUE(history.record(sampleEntry(0), "zero"));
  ASSERT_TRUE(history.record(sampleEntry(1), "one"));
  const auto whole = f.folder.read(f.journalName());
  const auto third = history::encodeRecord(history::Added{sampleEntry(2)});
  for (const auto cut : {std::size_t{1}, std::size_t{4}, third.size() / 2, third.size() - 1}) {
    SCOPED_TRACE(cut);
    f.folder.write(f.journalName(), whole + third.substr(0, cut));
    EXPECT_EQ(idsOf(history.entries()), (std::vector<EntryId>{1, 2}));
  }
  ASSERT_EQ(history.record(sampleEntry(3), "three"), EntryId{3});
  EXPECT_EQ(idsOf(f.make().entries()), (std::vector<EntryId>{1, 2, 3}));
}

// A crash between a text and its record leaves a text that no entry lists, perhaps cut:
// the next entry takes its id and its text is written whole over it.
TEST(History, ATextLeftWithoutItsRecordIsWrittenOverByTheNextEntry) {
  Fixture f;
  auto history = f.make();
  ASSERT_EQ(history.record(sampleEntry(0), "zero"), EntryId{1});
  f.folder.write(f.textName(2), "a text cut by a crash, longer than the next one");
  EXPECT_EQ(idsOf(history.entries()), (std::vector<EntryId>{1}));
  ASSERT_EQ(history.record(sampleEntry(1), "one"), EntryId{2});
  EXPECT_EQ(f.folder.read(f.textName(2)), "one");
  EXPECT_EQ(history.readableText(1), "zero");
}

TEST(History, ARecordThatDoesNotMatchItsChecksumEndsTheReading) {
  auto bytes = history::encodeRecord(history::Added{sampleEntry(0)}) +
               history::encodeRecord(history::Learned{0, Kind::Good});
  const auto reading = history::readJournal(bytes);
  ASSERT_FALSE(reading.cut);
  EXPECT_EQ(reading.entries.at(0).learned, Kind::Good);
  bytes[10] ^= 1;
  const auto changed = history::readJournal(bytes);
  EXPECT_TRUE(changed.cut);
  EXPECT_TRUE(changed.entries.empty());
  EXPECT_EQ(changed.goodBytes, 0u);
}

// The recorder writes the messages that came together in one pass: ids in order after
// the last, every text beside its entry, the bounds kept as one by one.
TEST(History, ABatchTakesIdsInOrderAndTheBoundsHoldAsForOneEntry) {
  Fixture f;
  auto history = f.make({.entries = 3});
  ASSERT_EQ(history.record(sampleEntry(0), "zero"), EntryId{1});
  std::vector<history::History::NewEntry> batch;
  for (int n = 1; n <= 3; ++n) batch.push_back({sampleEntry(n), "text " + std::to_string(n)});
  EXPECT_EQ(history.record(std::move(batch)), (std::vector<EntryId>{2, 3, 4}));
  EXPECT_EQ(idsOf(history.entries()), (std::vector<EntryId>{2, 3, 4}));
  EXPECT_EQ(history.entry(4)->sender, "sender3@example.org");
  EXPECT_EQ(history.readableText(4), "text 3");
  EXPECT_FALSE(f.folder.exists(f.textName(1)));
  EXPECT_TRUE(history.record(std::vector<history::History::NewEntry>{}).empty());
}

TEST(History, AnEntryThatCannotBeWrittenLeavesTheHistoryAsItWas) {
  Fixture f;
  auto history = f.make();
  ASSERT_TRUE(history.record(sampleEntry(0), "zero"));
  f.files.refuse = true;
  EXPECT_FALSE(history.record(sampleEntry(1), "one"));
  EXPECT_FALSE(history.setLearned({1}, Kind::Spam));
  f.files.refuse = false;
  EXPECT_EQ(history.entries().size(), 1u);
  EXPECT_FALSE(history.entries()[0].learned);
}

TEST(History, MarkingLeavesOutWhatIsNoLongerThere) {
  Fixture f;
  auto history = f.make({.entries = 2});
  for (int n = 0; n < 3; ++n) ASSERT_TRUE(history.record(sampleEntry(n), "t"));
  EXPECT_EQ(history.setLearned({1, 3, 44}, Kind::Good), std::vector<EntryId>{3});
  EXPECT_EQ(history.entry(3)->learned, Kind::Good);
}

// What the recorder makes of a judged message: sender as the filter reads it, the
// subject decoded, the score, the text the classifier reads kept beside it.
TEST(HistoryRecorder, RecordsJudgedMessagesWithTheirTextAndScore) {
  Fixture f;
  auto history = f.make();
  FixedClock clock({2024, 5, 6, 7, 8, 9, 1});
  std::vector<EntryId> recorded;
  const auto message = "+OK\r\nFrom: Someone <someone@example.org>\r\nSubject: =?UTF-8?B?Q2lhbyDDqA==?=\r\n\r\n"
                       "cheap replica watches\r\n.\r\n";
  {
    history::Recorder recorder(history, clock, [&](EntryId id) { recorded.push_back(id); });
    recorder.setScorer(std::make_shared<const classifier::LearnedFilter>(
        std::make_shared<const classifier::Knowledge>(trainedKnowledge(25)), classifier::LearningSettings{}));
    recorder.judged({2, analysis::Verdict{true, "KeyWord   "}, std::make_shared<const std::string>(message), 4321});
    recorder.judged({1, analysis::Verdict{}, std::make_shared<const std::string>(newGood()), 99});
    recorder.waitUntilIdle();
    EXPECT_EQ(recorded, (std::vector<EntryId>{1, 2}));
  }
  const auto entries = history.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].sender, "someone@example.org");
  EXPECT_EQ(entries[0].subject, "Ciao è");
  EXPECT_EQ(entries[0].account, 2);
  EXPECT_EQ(entries[0].size, 4321u);
  EXPECT_TRUE(entries[0].spam);
  EXPECT_EQ(entries[0].reason, "KeyWord");
  EXPECT_EQ(entries[0].when.hour, 7);
  ASSERT_TRUE(entries[0].score);
  EXPECT_EQ(history.readableText(1), classifier::readableTextOf(message));
  EXPECT_EQ(entries[1].sender, "colleague@work.example.org");
  ASSERT_TRUE(entries[1].score);
  EXPECT_LT(*entries[1].score, 0.5);  // scored, though the classifier did not decide
}

}  // namespace
}  // namespace vorna::testing
