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
  {
    std::lock_guard lock(mutex_);
    if (waitingBytes_ + bytes > kMostWaitingBytes) {
      ++dropped_;
      return;
    }
    waitingBytes_ += bytes;
    waiting_.push_back(std::move(message));
  }
  wake_.notify_one();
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
    auto message = std::move(waiting_.front());
    waiting_.pop_front();
    waitingBytes_ -= message.text ? message.text->size() : 0;
    busy_ = true;
    const auto scorer = scorer_;
    lock.unlock();
    record(message, scorer);
    lock.lock();
    busy_ = false;
    if (waiting_.empty()) idle_.notify_all();
  }
}

void Recorder::record(const JudgedMessage& message, const std::shared_ptr<const classifier::LearnedFilter>& scorer) {
  const auto text = classifier::readableTextOf(message.text ? std::string_view(*message.text) : std::string_view());
  std::optional<double> score;
  if (scorer) score = scorer->scoreReadable(text);
  if (const auto id = history_.record(entryOf(message, text, score, clock_.localNow()), text)) recorded_(*id);
}

}  // namespace vorna::history
