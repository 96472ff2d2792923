#include "history/recorder.h"

#include "classifier/readable_text.h"

namespace vorna::history {

Recorder::Recorder(History& history, const clock::Clock& clock, std::function<void(EntryId)> recorded)
    : history_(history), clock_(clock), recorded_(std::move(recorded)), thread_([this] { run(); }) {}

Recorder::~Recorder() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void Recorder::setScorer(std::shared_ptr<const classifier::LearnedFilter> scorer) {
  std::lock_guard lock(mutex_);
  scorer_ = std::move(scorer);
}

void Recorder::judged(JudgedMessage message) {
  const auto bytes = message.text ? message.text->size() : 0;
  bool first = false;
  {
    std::lock_guard lock(mutex_);
    if (waitingBytes_ + bytes > kMostWaitingBytes) {
      ++dropped_;
      return;
    }
    waitingBytes_ += bytes;
    first = waiting_.empty();
    waiting_.push_back(std::move(message));
  }
  // Only the first of a batch wakes the thread: the others join it while it gathers.
  if (first) wake_.notify_one();
}

void Recorder::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return waiting_.empty() && !busy_; });
}

std::size_t Recorder::dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void Recorder::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (waiting_.empty()) return;  // ending, and nothing left to record
    // Messages fetched one after another come a fraction of a millisecond apart: those
    // of the next moments are written with this one, in one pass over the journal.
    wake_.wait_for(lock, kGatherTime, [this] { return ending_; });
    std::deque<JudgedMessage> batch;
    batch.swap(waiting_);
    waitingBytes_ = 0;
    busy_ = true;
    const auto scorer = scorer_;
    lock.unlock();
    record(batch, scorer);
    batch.clear();  // the texts go before the lock is taken again
    lock.lock();
    busy_ = false;
    if (waiting_.empty()) idle_.notify_all();
  }
}

void Recorder::record(const std::deque<JudgedMessage>& batch,
                      const std::shared_ptr<const classifier::LearnedFilter>& scorer) {
  std::vector<History::NewEntry> entries;
  entries.reserve(batch.size());
  for (const auto& message : batch) {
    auto text = classifier::readableTextOf(message.text ? std::string_view(*message.text) : std::string_view());
    std::optional<double> score;
    if (scorer) score = scorer->scoreReadable(text);
    auto entry = entryOf(message, text, score, clock_.localNow());
    entries.push_back({std::move(entry), std::move(text)});
  }
  for (const auto id : history_.record(std::move(entries))) recorded_(id);
}

}  // namespace vorna::history
