/*
 * Runs the learn and classify commands on the paths given, reading messages through the context's
 * walk. Learning notes each readable message into a Teacher and commits to the store whenever the
 * noted tokens reach a bound and once at the end, stopping at the first failed commit. Classifying
 * loads the store directly and prints each message's score and verdict. Both report unreadable
 * messages on errors and count them into the exit status.
 */
#include "classifier/teaching_command.h"

#include <chrono>
#include <ostream>

#include "classifier/learned_filter.h"
#include "classifier/readable_text.h"
#include "classifier/teacher.h"

namespace vorna::classifier {

using language::Text;

namespace {

constexpr auto kProgressEvery = std::chrono::seconds(1);
// What a run holds before it learns into the store: about 16 MB of tokens.
constexpr std::size_t kTokensPerCommit = std::size_t{1} << 21;

// The local date as a day number, passed with each noted message.
std::uint16_t today(const clock::Clock& clock) {
  const auto now = clock.localNow();
  return dayNumber(now.year, now.month, now.day);
}

std::string storePath(const TeachingContext& context) { return context.folder.file(kStoreFile); }

// The store's state as the user is told it; false when it cannot be used.
bool usable(StoreState state, const TeachingContext& context, std::ostream& errors) {
  // Damaged and Unreadable are both told as a damaged store.
  if (state == StoreState::Fresh || state == StoreState::Loaded) return true;
  errors << context.texts(Text::StoreDamaged) << '\n';
  return false;
}

std::string learnedSoFar(const TeachingContext& context, MessageCounts messages) {
  return language::withValues(
      context.texts(Text::LearnedSoFar),
      {std::to_string(messages.spam), std::to_string(messages.good), std::to_string(context.settings.minimumOfEach)});
}

// Shows the count and the rate at most once a second, once the run has lasted a second.
class Progress {
 public:
  Progress(const TeachingContext& context, std::ostream& errors)
      : context_(context), errors_(errors), start_(context.steady.now()), shown_(start_) {}

  void count() {
    ++done_;
    const auto now = context_.steady.now();
    // shown_ starts at start_, so nothing shows in the first second; later at most once per
    // second.
    if (now - shown_ < kProgressEvery) return;
    shown_ = now;
    show(now);
  }

  void end() {
    // Ends the overwritten line so the summary starts on its own.
    if (shownAny_ && context_.progressInPlace) errors_ << '\n';
  }

 private:
  void show(clock::SteadyClock::time_point now) {
    const auto seconds = std::chrono::duration<double>(now - start_).count();
    // Only called after at least a second, so seconds is at least 1: 2500 messages after 2.0 s
    // show a rate of 1250.
    const auto rate = static_cast<long>(static_cast<double>(done_) / seconds);
    errors_ << language::withValues(context_.texts(Text::LearningProgress),
                                    {std::to_string(done_), std::to_string(rate)})
            << (context_.progressInPlace ? '\r' : '\n') << std::flush;
    shownAny_ = true;
  }

  const TeachingContext& context_;
  std::ostream& errors_;
  clock::SteadyClock::time_point start_;
  clock::SteadyClock::time_point shown_;
  std::size_t done_ = 0;
  bool shownAny_ = false;
};

}  // namespace

int runLearnCommand(const std::vector<std::string>& words, const TeachingContext& context, std::ostream& out,
                    std::ostream& errors) {
  // words[0] is the kind, where ham and good both mean good; at least one path must follow.
  const bool spam = !words.empty() && words[0] == "spam";
  const bool good = !words.empty() && (words[0] == "ham" || words[0] == "good");
  if ((!spam && !good) || words.size() < 2) {
    errors << "usage: " << context.program << "learn spam|ham PATH...\n";
    return 2;
  }
  Teacher teacher(context.files, context.locker, storePath(context), context.settings);
  // A damaged or unreadable store is refused before any message is read.
  if (!usable(teacher.state(), context, errors)) return 1;
  const auto kind = spam ? Kind::Spam : Kind::Good;
  const auto day = today(context.clock);
  Teacher::Outcomes outcomes;
  std::size_t unreadable = 0;
  bool failed = false;
  // Written and Unchanged are fine; anything else is told once and sets failed, which stops the
  // walk of the current path and of the rest.
  const auto commit = [&] {
    switch (teacher.commit(outcomes)) {
      case Teacher::Commit::Written:
      case Teacher::Commit::Unchanged: return;
      case Teacher::Commit::Unusable: errors << context.texts(Text::StoreDamaged) << '\n'; break;
      case Teacher::Commit::Busy:
      case Teacher::Commit::NotWritten: errors << context.texts(Text::StoreNotWritten) << '\n'; break;
    }
    failed = true;
  };
  Progress progress(context, errors);
  for (std::size_t i = 1; i < words.size() && !failed; ++i) {
    context.walk(words[i], [&](const FoundMessage& found) {
      if (failed) return;
      if (!found.bytes) {
        ++unreadable;
        errors << context.texts(Text::Unreadable) << ": " << found.where << '\n';
        return;
      }
      teacher.note(readableTextOf(*found.bytes), kind, day);
      progress.count();
      // Committing each time the noted tokens reach 2^21 (2,097,152) bounds what is held between
      // commits.
      if (teacher.notedTokens() >= kTokensPerCommit) commit();
    });
  }
  progress.end();
  // After a failed commit nothing more is committed; the summary still shows the outcomes so far.
  if (!failed) commit();
  out << language::withValues(context.texts(Text::LearnSummary),
                              {std::to_string(outcomes.learned), std::to_string(outcomes.alreadyKnown),
                               std::to_string(outcomes.moved), std::to_string(unreadable)})
      << '\n'
      << learnedSoFar(context, teacher.messages()) << '\n';
  return failed || unreadable > 0 ? 1 : 0;
}

int runClassifyCommand(const std::vector<std::string>& words, const TeachingContext& context, std::ostream& out,
                       std::ostream& errors) {
  if (words.empty()) {
    errors << "usage: " << context.program << "classify PATH...\n";
    return 2;
  }
  // Read without the store's lock, as any reader.
  auto loaded = loadStore(context.files, storePath(context));
  if (!usable(loaded.state, context, errors)) return 1;
  const LearnedFilter filter(std::make_shared<const Knowledge>(std::move(loaded.knowledge)), context.settings);
  // Too little learned yet: the counts go to errors, but every message is still scored.
  if (!filter.active()) errors << learnedSoFar(context, filter.knowledge().messages()) << '\n';
  std::size_t unreadable = 0;
  for (const auto& path : words) {
    context.walk(path, [&](const FoundMessage& found) {
      if (!found.bytes) {
        ++unreadable;
        errors << context.texts(Text::Unreadable) << ": " << found.where << '\n';
        return;
      }
      const auto score = filter.score(*found.bytes);
      out << scoreText(score) << ' ' << judgementName(judgementOf(score, context.settings)) << ' ' << found.where
          << '\n';
    });
  }
  return unreadable > 0 ? 1 : 0;
}

}  // namespace vorna::classifier
