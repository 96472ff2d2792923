/*
 * Drives the learn and classify commands end to end against real temporary folders. Teaching
 * builds a TeachingContext from a real file system, a store locker, the program folder that holds
 * VORNA.LRN, a fixed wall clock and a stepping steady clock. It then runs one command and keeps
 * that command's standard and error output for the checks. The tests trace the tally line through
 * learning, moving and re-learning, and the exit codes for unreadable input and misuse. They also
 * cover a store that is damaged or held by another locker, the per-message lines of classify, and
 * mbox cutting at any split of the input.
 */
#include "classifier/teaching_command.h"

#include <gtest/gtest.h>

#include <sstream>

#include "classifier/file_store_locker.h"
#include "classifier/mbox.h"
#include "classifier/store_file.h"
#include "classifier/training_fixture.h"
#include "language/texts.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using language::Text;

// A steady clock that moves by a set step at each reading: a long run in no time.
class SteppingClock final : public clock::SteadyClock {
 public:
  explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
  // The step is added before the reading is returned, so the first reading is already one step
  // past the start. At 300 ms a step, four readings span 1.2 s, enough for the once-a-second
  // progress line to show in a run that takes no real time.
  time_point now() const override { return now_ += step_; }

 private:
  std::chrono::milliseconds step_;
  mutable time_point now_{};
};

// Every line of each message, the last one too, must end in CRLF, as the made-up messages do. Each
// line is rewritten with LF, and the message is preceded by a From separator line.
std::string mboxOf(const std::vector<std::string>& messages) {
  std::string mbox;
  for (const auto& message : messages) {
    std::string lines;
    for (std::size_t at = 0; at < message.size();) {  // an mbox file as Thunderbird writes it: LF lines
      auto end = message.find("\r\n", at);
      lines += message.substr(at, end - at) + "\n";
      at = end + 2;
    }
    // The empty line after each message is what lets the next From line open a new message rather
    // than sit in the body.
    mbox += "From - Mon Jan  1 00:00:00 2024\n" + lines + "\n";
  }
  return mbox;
}

// context must stay declared after the members it is built from, because members are initialised
// in order of declaration. mail holds the input files and program holds the store.
struct Teaching {
  TempFolder program;
  TempFolder mail;
  fs::StdFileSystem files;
  classifier::FileStoreLocker locker{std::chrono::milliseconds(200)};
  settings::ProgramFolder folder = program.programFolder();
  FixedClock clock{{2026, 12, 13, 10, 0, 0}};
  SteppingClock steady{std::chrono::milliseconds(300)};
  classifier::TeachingContext context{files, locker, folder, {}, englishTexts(), clock, steady};
  std::string out, errors;

  // The first word picks learn and any other word picks classify; the remaining words are the
  // command's arguments, so words must not be empty. out and errors are overwritten on every run.
  int run(const std::vector<std::string>& words) {
    std::ostringstream o, e;
    const auto status = words[0] == "learn"
                            ? classifier::runLearnCommand({words.begin() + 1, words.end()}, context, o, e)
                            : classifier::runClassifyCommand({words.begin() + 1, words.end()}, context, o, e);
    out = o.str();
    errors = e.str();
    return status;
  }
};

TEST(TeachingCommand, LearnsFromMboxMaildirAndMessageFilesAndSaysWhatItDid) {
  Teaching t;
  std::vector<std::string> spam;
  for (int n = 0; n < 12; ++n) spam.push_back(madeUpMessage(0, n));
  t.mail.write("Junk", mboxOf(spam));
  t.mail.write("Junk.msf", "// <!-- <mdb:mork:z v=\"1.4\"/> -->");  // Thunderbird's summary: passed over
  std::filesystem::create_directories(t.mail.file("Maildir/cur"));
  std::filesystem::create_directories(t.mail.file("Maildir/new"));
  std::filesystem::create_directories(t.mail.file("Maildir/tmp"));
  for (int n = 0; n < 25; ++n) {
    t.mail.write((n % 2 ? "Maildir/cur/" : "Maildir/new/") + std::to_string(n) + ".host", madeUpMessage(1, n));
  }
  t.mail.write("Maildir/tmp/half-written", "Subject: not yet");
  for (int n = 12; n < 20; ++n) t.mail.write("spam" + std::to_string(n) + ".eml", madeUpMessage(0, n));

  std::vector<std::string> learnSpam = {"learn", "spam", t.mail.file("Junk")};
  for (int n = 12; n < 20; ++n) learnSpam.push_back(t.mail.file("spam" + std::to_string(n) + ".eml"));
  // 12 messages from the mbox plus 8 loose files: 20 learned as spam.
  EXPECT_EQ(t.run(learnSpam), 0) << t.errors;
  EXPECT_EQ(t.out,
            "Learned: 20, already known: 0, moved: 0, unreadable: 0.\n"
            "Messages learned: 20 spam and 0 good. VORNA uses them once it has at least 20 of each kind.\n");
  // Progress: a count and a rate, at most once a second of the run.
  EXPECT_NE(t.errors.find("messages, "), std::string::npos) << t.errors;
  EXPECT_NE(t.errors.find(" a second\n"), std::string::npos) << t.errors;

  // 25 good messages come from cur and new; the file in tmp is neither learned nor counted as
  // unreadable.
  EXPECT_EQ(t.run({"learn", "ham", t.mail.file("Maildir")}), 0) << t.errors;
  EXPECT_EQ(t.out.substr(0, t.out.find('\n')), "Learned: 25, already known: 0, moved: 0, unreadable: 0.");

  // The same again: known; one of them as the other kind: moved.
  EXPECT_EQ(t.run({"learn", "spam", t.mail.file("Junk"), t.mail.file("Maildir/new/0.host")}), 0);
  // The 12 mbox messages are known already. new/0.host was learned as good and is now spam, which
  // leaves 21 spam and 24 good.
  EXPECT_EQ(t.out.substr(0, t.out.find('\n')), "Learned: 0, already known: 12, moved: 1, unreadable: 0.");
  EXPECT_EQ(classifier::loadStore(t.files, t.folder.file("VORNA.LRN")).knowledge.messages(),
            (classifier::MessageCounts{21, 24}));

  // A folder walked whole finds the same messages.
  EXPECT_EQ(t.run({"learn", "spam", t.mail.programFolder().path()}), 0);
  // Walking the whole mail folder as spam meets the 20 spam and 0.host as known and the other 24
  // good as moved. The summary file and the tmp file add nothing to unreadable.
  EXPECT_EQ(t.out.substr(0, t.out.find('\n')), "Learned: 0, already known: 21, moved: 24, unreadable: 0.");
}

TEST(TeachingCommand, UnreadablePathsAndMisuse) {
  Teaching t;
  t.mail.write("notes.txt", "just some text, no header\n");
  t.mail.write("one.eml", madeUpMessage(0, 1));
  // A missing file and one with no header are each reported and counted, with status 1, while the
  // readable one is still learned. A kind other than spam or ham, or no path at all, gives the
  // usage text and status 2.
  EXPECT_EQ(t.run({"learn", "spam", t.mail.file("missing.eml"), t.mail.file("notes.txt"), t.mail.file("one.eml")}), 1);
  EXPECT_EQ(t.errors, "Unreadable: " + t.mail.file("missing.eml") + "\nUnreadable: " + t.mail.file("notes.txt") + "\n");
  EXPECT_EQ(t.out.substr(0, t.out.find('\n')), "Learned: 1, already known: 0, moved: 0, unreadable: 2.");
  EXPECT_EQ(t.run({"learn", "junk", t.mail.file("one.eml")}), 2);
  EXPECT_EQ(t.errors, "usage: vorna learn spam|ham PATH...\n");
  EXPECT_EQ(t.run({"learn", "spam"}), 2);
  EXPECT_EQ(t.run({"classify"}), 2);
  EXPECT_EQ(t.errors, "usage: vorna classify PATH...\n");
}

TEST(TeachingCommand, ADamagedStoreIsNeitherLearnedIntoNorOverwritten) {
  Teaching t;
  // A store file that does not load makes both commands stop with status 1 and the store message,
  // print nothing on out, and leave its bytes unchanged.
  t.program.write("VORNA.LRN", "VORNALRN and then nonsense");
  t.mail.write("one.eml", madeUpMessage(0, 1));
  for (const auto& words : std::vector<std::vector<std::string>>{{"learn", "spam", t.mail.file("one.eml")},
                                                                  {"classify", t.mail.file("one.eml")}}) {
    EXPECT_EQ(t.run(words), 1);
    EXPECT_EQ(t.errors, english(Text::StoreDamaged) + "\n");
    EXPECT_EQ(t.out, "");
  }
  EXPECT_EQ(t.program.read("VORNA.LRN"), "VORNALRN and then nonsense");
}

// Another teacher holding the store past the wait: nothing is learned, the user is told,
// and the file stays as it was.
TEST(TeachingCommand, AStoreLockedPastTheWaitIsNotWrittenAndSaysSo) {
  Teaching t;
  t.mail.write("one.eml", madeUpMessage(0, 1));
  classifier::FileStoreLocker other;
  const auto held = other.lock(t.folder.file("VORNA.LRN"));
  ASSERT_TRUE(held);
  EXPECT_EQ(t.run({"learn", "spam", t.mail.file("one.eml")}), 1);
  EXPECT_EQ(t.errors, english(Text::StoreNotWritten) + "\n");
  // The tally still prints, all zeros: nothing was learned, and the store file is never created.
  EXPECT_EQ(t.out.substr(0, t.out.find('\n')), "Learned: 0, already known: 0, moved: 0, unreadable: 0.");
  EXPECT_FALSE(t.program.exists("VORNA.LRN"));
}

TEST(TeachingCommand, ClassifyGivesScoreVerdictAndPathOfEachMessage) {
  Teaching t;
  classifier::saveStore(t.files, t.folder.file("VORNA.LRN"), trainedKnowledge());
  t.mail.write("a-spam.eml", newSpam());
  t.mail.write("b-good.eml", newGood());
  t.mail.write("c-both", mboxOf({newGood(), newSpam()}));
  EXPECT_EQ(t.run({"classify", t.mail.programFolder().path()}), 0) << t.errors;
  std::istringstream lines(t.out);
  std::vector<std::pair<std::string, std::string>> seen;  // verdict, where
  // Each output line is read as three whitespace-separated fields: a five-character score, the
  // verdict, and where the message came from.
  for (std::string score, verdict, where; lines >> score >> verdict >> where;) {
    EXPECT_EQ(score.size(), 5u) << score;
    seen.emplace_back(verdict, where);
  }
  // Files come in name order, and each message of an mbox is named by its path and its place in
  // the mbox, counting from #1.
  const std::vector<std::pair<std::string, std::string>> expected = {{"spam", t.mail.file("a-spam.eml")},
                                                                      {"good", t.mail.file("b-good.eml")},
                                                                      {"good", t.mail.file("c-both") + "#1"},
                                                                      {"spam", t.mail.file("c-both") + "#2"}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(t.errors, "");

  // With too little learned the scores are still shown, with a word on why nothing acts.
  Teaching few;
  classifier::saveStore(few.files, few.folder.file("VORNA.LRN"), trainedKnowledge(5));
  few.mail.write("a.eml", newSpam());
  EXPECT_EQ(few.run({"classify", few.mail.file("a.eml")}), 0);
  EXPECT_EQ(few.errors, "Messages learned: 5 spam and 5 good. VORNA uses them once it has at least 20 of each kind.\n");
}

// An mbox fed in pieces cut anywhere gives the same messages: "From " lines only after
// an empty line start one, ">From " loses its quote.
TEST(Mbox, MessagesAreCutAtFromLinesWhereverThePiecesEnd) {
  // The first message uses CRLF, and the second uses LF with no final line end. A From line inside
  // the body with no empty line before it stays in the message, and each quoted From line loses
  // one >.
  const std::string mbox =
      "From a@example.org Mon Jan  1 00:00:00 2024\r\nSubject: one\r\n\r\nbody\r\nFrom the start\r\n"
      ">From quoted\r\n>>From twice\r\n\r\n"
      "From b@example.org Mon Jan  1 00:00:00 2024\nSubject: two\n\nlast line without end";
  const std::vector<std::string> expected = {
      "Subject: one\r\n\r\nbody\r\nFrom the start\r\nFrom quoted\r\n>From twice\r\n",
      "Subject: two\n\nlast line without end"};
  // split runs up to mbox.size() inclusive, so an empty first or second piece is tried too. finish
  // hands on the last message, which has no line end.
  for (std::size_t split = 0; split <= mbox.size(); ++split) {
    std::vector<std::string> messages;
    classifier::MboxReader reader([&](std::string message) { messages.push_back(std::move(message)); });
    reader.feed(std::string_view(mbox).substr(0, split));
    reader.feed(std::string_view(mbox).substr(split));
    reader.finish();
    EXPECT_EQ(messages, expected) << "split at " << split;
  }
}

}  // namespace
}  // namespace vorna::testing
