/*
 * Keeps the recent-messages view without a window: reload copies the history's entries, and
 * arrange filters them by the lowered find text, sorts them by the chosen column and formats each
 * through cellsOf into rows_. sortBy and find change that state and arrange again. mark reads the
 * history afresh, learns the eligible messages through a Teacher, commits, records the marks in
 * the history, builds the lines the user is told, reloads the view and, for not spam, offers
 * senders to the safe list. storeState_ and learnedCounts_ cache the store for status, refreshed
 * by reloadStore and after each commit.
 */
#include "history/recent_messages.h"

#include <algorithm>
#include <map>
#include <set>

#include "classifier/teacher.h"
#include "safelist/safe_address_editor.h"
#include "text/ascii.h"

namespace vorna::history {

using language::Text;

namespace {

// Every separator starts a new part, so "a||b" gives "a", "" and "b", and an empty text gives one
// empty part.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  for (;;) {
    const auto end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return parts;
    at = end + 1;
  }
}

// Only ASCII letters change case; other bytes, UTF-8 included, stay as they are.
std::string lowered(std::string_view from) {
  std::string out(from);
  for (auto& c : out) c = text::toLowerAscii(c);
  return out;
}

// Ids joined with commas, as "3, 7, 12"; empty for no ids.
std::string idList(const std::vector<EntryId>& ids) {
  std::string out;
  for (const auto id : ids) out += (out.empty() ? "" : ", ") + std::to_string(id);
  return out;
}

// The order of two entries by a column, as values (sizes and scores as numbers).
int compareBy(Column column, const HistoryEntry& a, const HistoryEntry& b) {
  // Three-way result from operator< alone: -1, 1, or 0 when neither is less.
  const auto order = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
  switch (column) {
    case Column::Id:
    case Column::When: return order(a.id, b.id);  // ids follow the time of judging
    case Column::Account: return order(a.account, b.account);
    case Column::Sender: return order(lowered(a.sender), lowered(b.sender));
    case Column::Subject: return order(lowered(a.subject), lowered(b.subject));
    case Column::Size: return order(a.size, b.size);
    // Not spam sorts before spam, and spam entries among themselves by their reason's text.
    case Column::Verdict: return order(std::pair(a.spam, a.reason), std::pair(b.spam, b.reason));
    // An entry without a score sorts as -1.0, below every non-negative score.
    case Column::Score: return order(a.score.value_or(-1.0), b.score.value_or(-1.0));
    case Column::Learned:
      // Not learned counts as 0, below either kind's value.
      return order(a.learned ? static_cast<int>(*a.learned) : 0, b.learned ? static_cast<int>(*b.learned) : 0);
  }
  return 0;
}

// The local date as the classifier's day number, given to each noted message as its learning day.
std::uint16_t today(const clock::Clock& clock) {
  const auto now = clock.localNow();
  return classifier::dayNumber(now.year, now.month, now.day);
}

}  // namespace

std::string whenText(const clock::LocalTime& when) {
  using text::twoDigits;
  return std::to_string(when.year) + "-" + twoDigits(when.month) + "-" + twoDigits(when.day) + " " +
         twoDigits(when.hour) + ":" + twoDigits(when.minute) + ":" + twoDigits(when.second);
}

RecentMessages::RecentMessages(RecentMessagesContext context) : c_(std::move(context)) {
  reloadStore();
  reload();
}

// The column titles come from one localized text separated by '|'.
std::vector<std::string> RecentMessages::columns() const { return split(c_.texts(Text::HistoryColumns), '|'); }

void RecentMessages::reload() {
  entries_ = c_.history.entries();
  arrange();
}

void RecentMessages::reloadStore() {
  auto loaded = classifier::loadStore(c_.files, c_.folder.file(classifier::kStoreFile));
  storeState_ = loaded.state;
  learnedCounts_ = loaded.knowledge.messages();
}

void RecentMessages::sortBy(Column column) {
  // Starting from Id descending, choosing Id again gives ascending; choosing another column always
  // starts ascending.
  ascending_ = column == sortColumn_ ? !ascending_ : true;
  sortColumn_ = column;
  arrange();
}

void RecentMessages::find(std::string text) {
  // Lowered once here so arrange can compare against lowered sender and subject; an empty text
  // shows every entry.
  find_ = lowered(text);
  arrange();
}

std::vector<std::string> RecentMessages::cellsOf(const HistoryEntry& e) const {
  std::string learned;
  // Empty when not learned, otherwise the localized name of the kind.
  if (e.learned) learned = c_.texts(*e.learned == classifier::Kind::Spam ? Text::LearnedAsSpam : Text::LearnedAsGood);
  return {std::to_string(e.id),
          whenText(e.when),
          std::to_string(e.account),
          e.sender,
          e.subject,
          std::to_string(e.size),
          e.spam ? e.reason : c_.texts(Text::VerdictNotSpam),
          e.score ? classifier::scoreText(*e.score) : std::string(),
          learned};
}

void RecentMessages::arrange() {
  // Pointers into entries_, used only until rows_ is rebuilt below, so a later reload cannot leave
  // them dangling.
  std::vector<const HistoryEntry*> shown;
  for (const auto& e : entries_) {
    if (find_.empty() || lowered(e.sender).find(find_) != std::string::npos ||
        lowered(e.subject).find(find_) != std::string::npos) {
      shown.push_back(&e);
    }
  }
  std::stable_sort(shown.begin(), shown.end(), [this](const HistoryEntry* a, const HistoryEntry* b) {
    const auto by = compareBy(sortColumn_, *a, *b);
    if (by != 0) return ascending_ ? by < 0 : by > 0;
    // Equal values fall back to the higher id first, so ties show newest first whichever way the
    // column runs.
    return a->id > b->id;
  });
  rows_.clear();
  for (const auto* e : shown) rows_.push_back({e->id, cellsOf(*e)});
}

MarkOutcome RecentMessages::mark(const std::vector<EntryId>& ids, classifier::Kind kind) {
  MarkOutcome outcome;
  std::map<EntryId, HistoryEntry> known;
  // The history is read afresh rather than from entries_, so marks made elsewhere since the last
  // reload count.
  for (auto& e : c_.history.entries()) known.emplace(e.id, std::move(e));

  classifier::Teacher teacher(c_.files, c_.storeLocker, c_.folder.file(classifier::kStoreFile), c_.learning);
  std::vector<EntryId> noted;
  const auto day = today(c_.clock);
  // The set removes duplicate ids and handles them in ascending order.
  for (const auto id : std::set<EntryId>(ids.begin(), ids.end())) {
    const auto found = known.find(id);
    if (found == known.end()) {
      outcome.notInHistory.push_back(id);
    } else if (found->second.learned == kind) {
      outcome.unchanged.push_back(id);
    } else if (const auto text = c_.history.readableText(found->second); !text) {
      outcome.textNotKept.push_back(id);
    } else {
      teacher.note(*text, kind, day);
      noted.push_back(id);
    }
  }

  if (!noted.empty()) {
    classifier::Teacher::Outcomes learned;
    // An unusable store is not committed at all and is reported as damaged.
    const auto commit = teacher.canLearn() ? teacher.commit(learned) : classifier::Teacher::Commit::Unusable;
    switch (commit) {
      case classifier::Teacher::Commit::Written:
      case classifier::Teacher::Commit::Unchanged:
        outcome.learned = learned.learned;
        outcome.moved = learned.moved;
        outcome.alreadyKnown = learned.alreadyKnown;
        // Only a written store is passed on to the running filter; the history is marked for
        // Unchanged too, since those messages are known already.
        if (commit == classifier::Teacher::Commit::Written) c_.learnedChanged(teacher.snapshot());
        if (c_.history.setLearned(noted, kind)) {
          outcome.marked = noted;
        } else {
          // The store may already hold the learning while the history misses the mark.
          outcome.failure = Text::HistoryNotWritten;
        }
        break;
      case classifier::Teacher::Commit::Unusable: outcome.failure = Text::StoreDamaged; break;
      case classifier::Teacher::Commit::Busy:
      case classifier::Teacher::Commit::NotWritten: outcome.failure = Text::StoreNotWritten; break;
    }
    // Refreshed whatever the commit gave, so status reflects the store as the teacher last saw it.
    storeState_ = teacher.state();
    learnedCounts_ = teacher.messages();
  }

  // The summary line always comes first, even when nothing was noted.
  outcome.lines.push_back(language::withValues(
      c_.texts(Text::MarkSummary),
      {std::to_string(outcome.marked.size()), std::to_string(outcome.learned), std::to_string(outcome.moved),
       std::to_string(outcome.alreadyKnown), std::to_string(outcome.unchanged.size())}));
  if (outcome.failure) outcome.lines.push_back(c_.texts(*outcome.failure));
  if (!outcome.notInHistory.empty()) {
    outcome.lines.push_back(language::withValues(c_.texts(Text::NotInHistory), {idList(outcome.notInHistory)}));
  }
  if (!outcome.textNotKept.empty()) {
    outcome.lines.push_back(language::withValues(c_.texts(Text::TextNotKept), {idList(outcome.textNotKept)}));
  }
  // Reloaded before the offer so the view shows the new marks while the dialogs are up.
  reload();
  // Only ids actually marked are offered; unchanged ones are not.
  if (kind == classifier::Kind::Good) offerSenders(outcome.marked);
  return outcome;
}

// A tagged message marked not spam: its sender offered to the safe addresses, each once,
// unless the list (as VORNA.TXT holds it now) has it already.
void RecentMessages::offerSenders(const std::vector<EntryId>& marked) {
  std::vector<std::string> senders;
  for (const auto& e : entries_) {
    // Only entries the filter tagged as spam, with a known sender, among those just marked; each
    // sender once, compared exactly.
    if (!e.spam || e.sender.empty() || std::find(marked.begin(), marked.end(), e.id) == marked.end()) continue;
    if (std::find(senders.begin(), senders.end(), e.sender) == senders.end()) senders.push_back(e.sender);
  }
  if (senders.empty()) return;
  // The list is read from its file first so addresses added elsewhere are not offered again.
  settings::loadSafeAddresses(c_.safeList, c_.files, c_.folder);
  for (const auto& sender : senders) {
    const auto& listed = c_.safeList.EmailSicure;
    if (std::find(listed.begin(), listed.end(), sender) != listed.end()) continue;
    const BoxMessage question{language::withValues(c_.texts(Text::OfferSafeSender), {sender}),
                              std::string(settings::kProductName), Buttons::YesNo, BoxIcon::Question};
    // Each sender is asked separately; any answer but yes skips it.
    if (c_.dialogs.show(question) != Answer::Yes) continue;
    safelist::SafeAddressEditor editor(
        {c_.safeList, c_.files, c_.folder, c_.dialogs, c_.texts, [this, &sender] { c_.safeSenderAdded(sender); }});
    editor.setText(sender);
    // The editor is closed only when the add succeeded; the callback tells the running filter of
    // the new sender.
    if (editor.addTyped() == safelist::Outcome::Done) editor.close();
  }
}

std::string RecentMessages::status() const {
  // A damaged or unreadable store outranks every learning state.
  if (storeState_ == classifier::StoreState::Damaged || storeState_ == classifier::StoreState::Unreadable) {
    return c_.texts(Text::StoreDamaged);
  }
  const auto spam = std::to_string(learnedCounts_.spam), good = std::to_string(learnedCounts_.good);
  if (!c_.learning.enabled) return language::withValues(c_.texts(Text::LearningOff), {spam, good});
  if (classifier::isActive(c_.learning, learnedCounts_)) {
    return language::withValues(c_.texts(Text::LearningActive), {spam, good});
  }
  // Learning on but not active yet: the counts and the minimum each kind needs.
  return language::withValues(c_.texts(Text::LearningNotYet),
                              {spam, good, std::to_string(c_.learning.minimumOfEach)});
}

}  // namespace vorna::history
