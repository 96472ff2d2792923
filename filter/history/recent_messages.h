#pragma once
// What the recent-messages window shows and does, without a window, and what `vorna
// history` and `vorna learn spam|ham ID...` answer: the judged messages newest first,
// sorted by a column, found by a text in the sender or the subject; marking messages spam
// or not spam, which learns them through the classifier's teacher (teacher.h: under the
// store's lock, on top of the file as it is) and marks them in the history; the offer to
// add the sender of a tagged message marked not spam to the safe addresses (through the
// safe-address editor, as the window of that name would); the classifier's state.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classifier/knowledge.h"
#include "classifier/learning_settings.h"
#include "classifier/store_file.h"
#include "classifier/store_lock.h"
#include "clock/clock.h"
#include "fs/file_system.h"
#include "history/history.h"
#include "language/texts.h"
#include "ports/dialogs.h"
#include "settings/safe_addresses.h"

namespace vorna::history {

struct RecentMessagesContext {
  History& history;
  fs::FileSystem& files;
  classifier::StoreLocker& storeLocker;  // VORNA.LRN's lock (file_store_locker.h)
  settings::ProgramFolder folder;
  classifier::LearningSettings learning;
  const clock::Clock& clock;  // the day of learning
  Dialogs& dialogs;
  language::Texts texts;
  settings::SafeAddressList& safeList;  // the program's list, reloaded when the offer adds to it
  // After marking wrote VORNA.LRN: what the running filter judges with from the next message.
  std::function<void(std::shared_ptr<const classifier::Knowledge>)> learnedChanged = [](auto) {};
  // After the offer wrote a sender to VORNA.TXT: the running filter and an open
  // safe-address window take it.
  std::function<void(const std::string& sender)> safeSenderAdded = [](const std::string&) {};
};

enum class Column { Id, When, Account, Sender, Subject, Size, Verdict, Score, Learned };
inline constexpr std::size_t kColumns = 9;

struct MessageRow {
  EntryId id = 0;
  std::vector<std::string> cells;  // one per Column, in their order
};

struct MarkOutcome {
  std::vector<EntryId> marked;           // learned (or known already) and marked in the history
  std::size_t learned = 0, moved = 0, alreadyKnown = 0;
  std::vector<EntryId> unchanged;        // marked so already: nothing changes
  std::vector<EntryId> notInHistory;     // dropped or never there
  std::vector<EntryId> textNotKept;      // in the history, but its text is gone
  std::optional<language::Text> failure;  // the store or the history could not be written
  // What the user is told, one line each: the summary, then each id left out and why.
  std::vector<std::string> lines;
};

class RecentMessages {
 public:
  explicit RecentMessages(RecentMessagesContext context);  // reads the history and the store

  std::vector<std::string> columns() const;
  // A text of the window's, in the user's language.
  const std::string& text(language::Text id) const { return c_.texts(id); }
  // The rows shown: those whose sender or subject holds the find text (ASCII letters in
  // any case), in the chosen order; newest first until a column is chosen.
  const std::vector<MessageRow>& rows() const { return rows_; }
  std::size_t recorded() const { return entries_.size(); }

  // The history read again (a message was recorded, or another program marked one).
  void reload();
  // A column chosen: sorted by it, ascending; chosen again, the other way. Ties newest first.
  void sortBy(Column column);
  void find(std::string text);

  // Learns the messages as kind and marks them. A message marked so already changes
  // nothing; one marked as the other kind is moved. Not spam on a tagged message offers
  // its sender to the safe addresses (once per sender, unless listed already).
  MarkOutcome mark(const std::vector<EntryId>& ids, classifier::Kind kind);

  // What the classifier has learned (messages of each kind) and whether it acts yet;
  // the store's message when it cannot be read.
  std::string status() const;
  // The store read again (after learning from a folder).
  void reloadStore();

 private:
  void arrange();
  std::vector<std::string> cellsOf(const HistoryEntry& entry) const;
  void offerSenders(const std::vector<EntryId>& marked);

  RecentMessagesContext c_;
  std::vector<HistoryEntry> entries_;
  std::vector<MessageRow> rows_;
  Column sortColumn_ = Column::Id;
  bool ascending_ = false;
  std::string find_;
  classifier::StoreState storeState_ = classifier::StoreState::Fresh;
  classifier::MessageCounts learnedCounts_;
};

// One cell as text: a number with its digits, a time as "yyyy-mm-dd hh:mm:ss".
std::string whenText(const clock::LocalTime& when);

}  // namespace vorna::history
