/*
 * Tests the recent-messages presenter over a four-entry history that the Messages fixture builds
 * on a fresh temporary folder for every test, so no test sees another's files. Marking is the main
 * path: the presenter learns each entry's kept text into the store file, records the kind in the
 * history, reports counts and lines, and for a tagged message marked good may offer the sender for
 * the safe list. Sorting and finding decide which rows come back and in what order. The
 * command-line history and learn-by-id commands run over the same presenter.
 */
#include "history/recent_messages.h"

#include <gtest/gtest.h>

#include <sstream>

#include "classifier/file_store_locker.h"
#include "classifier/readable_text.h"
#include "classifier/training_fixture.h"
#include "history/history_command.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using classifier::Kind;
using history::Column;
using history::EntryId;

// The history every case starts from (ids 1..4, newest last):
//   1 tagged by a keyword, from a promoter     3 let through, learned good since
//   2 let through, from a colleague            4 tagged, from a friend (the safe-list offer)
struct Messages {
  // Everything the history, the store and the safe list write lands under this folder, and the
  // tests read it back from here.
  TempFolder folder;
  fs::StdFileSystem files;
  classifier::FileStoreLocker locker;
  // Members are initialised in declaration order, so files, locker and folder must stay declared
  // above this line: the history is built from them.
  history::History history{files, locker, folder.programFolder()};
  // The history entries get their times from add, not from this clock.
  FixedClock clock{{2024, 6, 1, 10, 0, 0, 6}};
  // Keeps each dialog shown and replies with its answer field, which a test sets before the mark
  // that may ask.
  RecordingDialogs dialogs;
  settings::SafeAddressList safeList;
  // Raised by the presenter's first callback; the store test shows it rises once per mark that
  // writes the store and not when nothing changes.
  int learnedChanges = 0;
  std::vector<std::string> safeSendersAdded;

  // Ids come out 1 to 4 in call order. Entry 3 is marked good in the history only, so it shows as
  // learned while the store holds nothing for it.
  Messages() {
    add("deals@promo.example.biz", "Special offer", true, madeUpMessage(0, 1));
    add("colleague@work.example.org", "Project notes", false, madeUpMessage(1, 2));
    add("boss@work.example.org", "Budget", false, madeUpMessage(1, 3));
    add("friend@home.example.net", "Holiday photos", true, madeUpMessage(1, 4));
    history.setLearned({3}, Kind::Good);
  }
  // The kind and number given to madeUpMessage here must be the pair storeKindOf is later asked
  // with, or the digests will not match.
  void add(const std::string& sender, const std::string& subject, bool spam, const std::string& message) {
    history::HistoryEntry e;
    // The minute is the count of entries so far: entry 1 at 09:00, entry 4 at 09:03, the time the
    // rows test expects for the newest row.
    e.when = {2024, 5, 31, 9, static_cast<int>(history.entries().size()), 0, 5};
    e.account = 1;
    e.sender = sender;
    e.subject = subject;
    e.size = message.size();
    e.spam = spam;
    e.reason = spam ? "KeyWord" : "";
    // The history keeps the readable text, which the presenter learns from; the returned id is not
    // checked, so the fixture depends on every record succeeding.
    history.record(e, classifier::readableTextOf(message));
  }
  // A new presenter over the same history and folder each call; its two callbacks feed
  // learnedChanges and safeSendersAdded.
  history::RecentMessages presenter() {
    return history::RecentMessages({history, files, locker, folder.programFolder(), {}, clock, dialogs,
                                    englishTexts(), safeList, [this](auto) { ++learnedChanges; },
                                    [this](const std::string& sender) { safeSendersAdded.push_back(sender); }});
  }
  // Loads the store file from disk on each call, so it shows what marking wrote, not what the
  // presenter holds in memory.
  std::optional<Kind> storeKindOf(int kind, int n) const {
    const auto store = classifier::loadStore(files, folder.file("VORNA.LRN"));
    return store.knowledge.kindOf(classifier::messageDigestOf(classifier::readableTextOf(madeUpMessage(kind, n))));
  }
};

// Row order, so the result reflects the current sort and find filter.
std::vector<EntryId> idsOf(const history::RecentMessages& messages) {
  std::vector<EntryId> ids;
  for (const auto& row : messages.rows()) ids.push_back(row.id);
  return ids;
}

// Casts the column to an index into cells, which relies on the Column order matching the cell
// order.
std::string cell(const history::RecentMessages& messages, EntryId id, Column column) {
  for (const auto& row : messages.rows()) {
    if (row.id == id) return row.cells[static_cast<std::size_t>(column)];
  }
  // A readable value that fails the comparison when the id has no row.
  return "(no row)";
}

struct MarkCase {
  const char* name;
  std::vector<std::pair<std::vector<EntryId>, Kind>> before;  // marks made first
  std::vector<EntryId> ids;
  Kind kind;
  Answer answer;  // to the safe-address offer
  // The ids each outcome list must hold; an id appears in at most one of them.
  std::vector<EntryId> marked, unchanged, notInHistory;
  // Learned counts texts new to the store, moved those stored before as the other kind.
  std::size_t learned, moved;
  std::vector<std::string> lines;
  std::vector<std::string> offered;  // the senders offered to the safe list
  std::string safeFile;              // VORNA.TXT afterwards
};

class Marking : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marking, LearnsMarksAndReports) {
  const auto& c = GetParam();
  Messages m;
  auto messages = m.presenter();
  // These earlier marks run before the answer is set and their outcomes are not checked.
  for (const auto& [ids, kind] : c.before) messages.mark(ids, kind);
  m.dialogs.answer = c.answer;
  const auto outcome = messages.mark(c.ids, c.kind);

  EXPECT_EQ(outcome.marked, c.marked);
  EXPECT_EQ(outcome.unchanged, c.unchanged);
  EXPECT_EQ(outcome.notInHistory, c.notInHistory);
  EXPECT_EQ(outcome.learned, c.learned);
  EXPECT_EQ(outcome.moved, c.moved);
  EXPECT_EQ(outcome.lines, c.lines);
  std::vector<std::string> offered;
  // Only Yes/No boxes count as offers; cutting at the first '\r' keeps the question's first line,
  // compared with kFriendOffer.
  for (const auto& box : m.dialogs.shown) {
    if (box.buttons == Buttons::YesNo) offered.push_back(box.text.substr(0, box.text.find('\r')));
  }
  EXPECT_EQ(offered, c.offered);
  EXPECT_EQ(m.folder.read("VORNA.TXT"), c.safeFile);
  // The list starts empty: each line the offer wrote is told to the running filter and to
  // an open safe-address window.
  std::vector<std::string> written;
  // Splits the expected file at each "\r\n"; an empty file gives no lines.
  for (std::size_t at = 0, end; (end = c.safeFile.find("\r\n", at)) != std::string::npos; at = end + 2) {
    written.push_back(c.safeFile.substr(at, end - at));
  }
  // The callback must get exactly the lines written, in the same order.
  EXPECT_EQ(m.safeSendersAdded, written);
  const auto shown = c.kind == Kind::Spam ? "spam" : "not spam";
  for (const auto id : c.marked) EXPECT_EQ(cell(messages, id, Column::Learned), shown) << id;
  for (const auto id : c.marked) EXPECT_EQ(m.history.entry(id)->learned, c.kind) << id;
}

// The first line of the offer question with the friend's address filled in.
const auto kFriendOffer = std::string("The message from friend@home.example.net was not spam.");

// SeveralAtOnce passes id 1 twice yet marks and learns it once: marked {1, 2}, learned 2.
// NoLongerInTheHistory still marks 2 and adds a line for 99. Only marking tagged entry 4 as good
// raises an offer; a let-through entry or a spam mark does not.
INSTANTIATE_TEST_SUITE_P(
    RecentMessages, Marking,
    ::testing::Values(
        MarkCase{"SpamLearnsAndMarks", {}, {2}, Kind::Spam, Answer::No, {2}, {}, {}, 1, 0,
                 {"Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0."}, {}, ""},
        MarkCase{"SeveralAtOnce", {}, {1, 2, 1}, Kind::Spam, Answer::No, {1, 2}, {}, {}, 2, 0,
                 {"Marked: 2 (learned: 2, moved: 0, already known: 0); already marked so: 0."}, {}, ""},
        MarkCase{"TwiceChangesNothing", {{{2}, Kind::Spam}}, {2}, Kind::Spam, Answer::No, {}, {2}, {}, 0, 0,
                 {"Marked: 0 (learned: 0, moved: 0, already known: 0); already marked so: 1."}, {}, ""},
        MarkCase{"TheOtherKindMoves", {{{2}, Kind::Spam}}, {2}, Kind::Good, Answer::No, {2}, {}, {}, 0, 1,
                 {"Marked: 1 (learned: 0, moved: 1, already known: 0); already marked so: 0."}, {}, ""},
        MarkCase{"NoLongerInTheHistory", {}, {99, 2}, Kind::Spam, Answer::No, {2}, {}, {99}, 1, 0,
                 {"Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0.",
                  "Message 99 is no longer in the history."},
                 {}, ""},
        MarkCase{"TaggedMarkedNotSpamOffersItsSender", {}, {4}, Kind::Good, Answer::Yes, {4}, {}, {}, 1, 0,
                 {"Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0."}, {kFriendOffer},
                 "friend@home.example.net\r\n"},
        MarkCase{"TheOfferDeclinedLeavesTheList", {}, {4}, Kind::Good, Answer::No, {4}, {}, {}, 1, 0,
                 {"Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0."}, {kFriendOffer}, ""},
        MarkCase{"NoOfferForAMessageLetThrough", {}, {2}, Kind::Good, Answer::Yes, {2}, {}, {}, 1, 0,
                 {"Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0."}, {}, ""},
        MarkCase{"NoOfferWhenMarkedSpam", {}, {4}, Kind::Spam, Answer::Yes, {4}, {}, {}, 1, 0,
                 {"Marked: 1 (learned: 1, moved: 0, already known: 0); already marked so: 0."}, {}, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Spam then good counts two store writes; the third mark changes nothing. The status line then
// reads 0 spam and 1 good: the store holds only entry 2, now good, since entry 3 was marked in the
// history alone.
TEST(RecentMessages, MarkingLearnsIntoTheStoreAndTellsTheRunningFilter) {
  Messages m;
  auto messages = m.presenter();
  messages.mark({2}, Kind::Spam);
  EXPECT_EQ(m.storeKindOf(1, 2), Kind::Spam);
  EXPECT_EQ(m.learnedChanges, 1);
  messages.mark({2}, Kind::Good);  // moved
  EXPECT_EQ(m.storeKindOf(1, 2), Kind::Good);
  EXPECT_EQ(m.learnedChanges, 2);
  messages.mark({2}, Kind::Good);  // nothing to write
  EXPECT_EQ(m.learnedChanges, 2);
  EXPECT_EQ(messages.status(),
            "Learned 0 spam and 1 good messages: the learning filter acts from 20 of each kind.");
}

// A sender already in the file raises no dialog, leaves the file byte for byte and calls no
// callback, even with the answer set to yes.
TEST(RecentMessages, ASenderListedAlreadyIsNotOfferedAndTheListIsKept) {
  Messages m;
  m.folder.write("VORNA.TXT", "friend@home.example.net\r\nother@example.org\r\n");
  auto messages = m.presenter();
  m.dialogs.answer = Answer::Yes;
  messages.mark({4}, Kind::Good);
  EXPECT_TRUE(m.dialogs.shown.empty());
  EXPECT_EQ(m.folder.read("VORNA.TXT"), "friend@home.example.net\r\nother@example.org\r\n");
  EXPECT_TRUE(m.safeSendersAdded.empty());
}

// Removing the text file History/2.txt leaves entry 2 listed but unlearnable: it goes to
// textNotKept, its line comes last, and the history keeps no mark.
TEST(RecentMessages, AMessageWhoseTextIsGoneIsReportedAndNotMarked) {
  Messages m;
  std::filesystem::remove(m.folder.file(std::string("History") + kSeparator + "2.txt"));
  auto messages = m.presenter();
  const auto outcome = messages.mark({2}, Kind::Spam);
  EXPECT_TRUE(outcome.marked.empty());
  EXPECT_EQ(outcome.textNotKept, std::vector<EntryId>{2});
  EXPECT_EQ(outcome.lines.back(), "The text of message 2 is no longer kept: it cannot be learned.");
  EXPECT_FALSE(m.history.entry(2)->learned);
}

// An unreadable store fails the whole mark: nothing is learned or marked, the file keeps its
// bytes, and the status shows the damage text.
TEST(RecentMessages, ADamagedStoreIsNeitherLearnedIntoNorMarked) {
  Messages m;
  m.folder.write("VORNA.LRN", "not a store");
  auto messages = m.presenter();
  const auto outcome = messages.mark({2}, Kind::Spam);
  EXPECT_EQ(outcome.failure, language::Text::StoreDamaged);
  EXPECT_TRUE(outcome.marked.empty());
  EXPECT_FALSE(m.history.entry(2)->learned);
  EXPECT_EQ(m.folder.read("VORNA.LRN"), "not a store");
  EXPECT_EQ(messages.status(), english(language::Text::StoreDamaged));
}

// Clicks are columns sorted by in turn; find is applied after them; ids is the row order expected.
struct ArrangeCase {
  const char* name;
  std::vector<Column> clicks;
  std::string find;
  std::vector<EntryId> ids;
};

class Arranging : public ::testing::TestWithParam<ArrangeCase> {};

TEST_P(Arranging, SortsAndFinds) {
  Messages m;
  auto messages = m.presenter();
  // A second click on the same column reverses the order, as BySenderReversed shows.
  for (const auto column : GetParam().clicks) messages.sortBy(column);
  messages.find(GetParam().find);
  EXPECT_EQ(idsOf(messages), GetParam().ids);
}

// By sender: boss (3), colleague (2), deals (1), friend (4). By verdict: let-through 3 and 2, then
// tagged 4 and 1, each pair newest first. By learned: the unmarked 4, 2, 1, then 3. Finding
// ignores case, so "WORK.example" keeps 3 and 2.
INSTANTIATE_TEST_SUITE_P(
    RecentMessages, Arranging,
    ::testing::Values(ArrangeCase{"NewestFirst", {}, "", {4, 3, 2, 1}},
                      ArrangeCase{"BySender", {Column::Sender}, "", {3, 2, 1, 4}},
                      ArrangeCase{"BySenderReversed", {Column::Sender, Column::Sender}, "", {4, 1, 2, 3}},
                      ArrangeCase{"ByVerdictTiesNewestFirst", {Column::Verdict}, "", {3, 2, 4, 1}},
                      ArrangeCase{"ByLearned", {Column::Learned}, "", {4, 2, 1, 3}},
                      ArrangeCase{"FindsInTheSenderAnyCase", {}, "WORK.example", {3, 2}},
                      ArrangeCase{"FindsInTheSubject", {}, "photos", {4}},
                      ArrangeCase{"FindsNothing", {}, "nobody", {}}),
    [](const auto& test) { return std::string(test.param.name); });

// The headings are the nine pieces of the column heading text; a tagged row shows its reason as
// verdict, a let-through one "not spam", and an unmarked row an empty Learned cell.
TEST(RecentMessages, RowsShowEachColumnAsText) {
  Messages m;
  auto messages = m.presenter();
  EXPECT_EQ(messages.columns(), (std::vector<std::string>{"No.", "When", "Account", "Sender", "Subject", "Bytes",
                                                          "Verdict", "Score", "Learned"}));
  const auto& newest = messages.rows().front().cells;
  EXPECT_EQ(newest[0], "4");
  EXPECT_EQ(newest[1], "2024-05-31 09:03:00");
  EXPECT_EQ(newest[6], "KeyWord");
  EXPECT_EQ(cell(messages, 2, Column::Verdict), "not spam");
  EXPECT_EQ(cell(messages, 3, Column::Learned), "not spam");
  EXPECT_EQ(cell(messages, 2, Column::Learned), "");
}

// With "--last 2" only rows 4 and 3 follow the header; "--last" with no count returns 2.
TEST(HistoryCommand, PrintsTheNewestRowsWithTheirIds) {
  Messages m;
  auto messages = m.presenter();
  std::ostringstream out, errors;
  EXPECT_EQ(history::runHistoryCommand({"--last", "2"}, messages, out, errors), 0);
  const auto text = out.str();
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "No.  When                 Account  Sender                   Subject         Bytes  Verdict   Score  "
            "Learned");
  EXPECT_NE(text.find("\n4    2024-05-31 09:03:00  1        friend@home.example.net  Holiday photos"), std::string::npos);
  EXPECT_NE(text.find("\n3 "), std::string::npos);
  EXPECT_EQ(text.find("\n2 "), std::string::npos);
  EXPECT_EQ(history::runHistoryCommand({"--last"}, messages, out, errors), 2);
}

// Entry 2 is learned though 77 is missing, and the result is 1 with one error line. In these cases
// namesRecordedMessages holds only when a kind is followed by ids that are all numbers; an unknown
// kind returns 2.
TEST(HistoryCommand, LearnsByIdAndSaysWhatIsMissing) {
  Messages m;
  auto messages = m.presenter();
  std::ostringstream out, errors;
  EXPECT_EQ(history::runLearnByIdCommand({"spam", "2", "77"}, messages, out, errors), 1);
  EXPECT_EQ(errors.str(), "Message 77 is no longer in the history.\n");
  EXPECT_EQ(m.history.entry(2)->learned, Kind::Spam);
  EXPECT_TRUE(history::namesRecordedMessages({"ham", "12", "3"}));
  EXPECT_FALSE(history::namesRecordedMessages({"ham", "12", "mail/inbox"}));
  EXPECT_FALSE(history::namesRecordedMessages({"ham"}));
  EXPECT_EQ(history::runLearnByIdCommand({"maybe", "2"}, messages, out, errors), 2);
}

}  // namespace
}  // namespace vorna::testing
