#pragma once
// Records judged messages into the history on a thread of its own: the engine hands a
// message over after releasing it and goes on at once, and reading its text, scoring it
// and writing it to the disk happen here, never on the way of a verdict or of mail.
// What waits is bounded: past kMostWaitingBytes of waiting messages a message is not
// recorded (counted in dropped()). Messages that come close together are written
// together, in one pass over the journal (kGatherTime).
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "classifier/learned_filter.h"
#include "clock/clock.h"
#include "history/history.h"
#include "history/judged_message.h"

namespace vorna::history {

class Recorder {
 public:
  static constexpr std::size_t kMostWaitingBytes = std::size_t{64} << 20;
  // How long the first message of a batch waits for others before they are written.
  static constexpr std::chrono::milliseconds kGatherTime{100};

  // recorded: called on the recorder's thread for each entry written, once its batch is.
  Recorder(History& history, const clock::Clock& clock, std::function<void(EntryId)> recorded = [](EntryId) {});
  ~Recorder();  // records what waits, then ends its thread
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // What scores the messages recorded from now on (none: no score).
  void setScorer(std::shared_ptr<const classifier::LearnedFilter> scorer);
  // From any thread; returns at once.
  void judged(JudgedMessage message);
  // Waits until everything handed over so far is recorded.
  void waitUntilIdle();
  std::size_t dropped() const;

 private:
  void run();
  void record(const std::deque<JudgedMessage>& batch, const std::shared_ptr<const classifier::LearnedFilter>& scorer);

  History& history_;
  const clock::Clock& clock_;
  std::function<void(EntryId)> recorded_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<JudgedMessage> waiting_;
  std::size_t waitingBytes_ = 0;
  bool busy_ = false;
  bool ending_ = false;
  std::size_t dropped_ = 0;
  std::shared_ptr<const classifier::LearnedFilter> scorer_;
  std::thread thread_;
};

}  // namespace vorna::history
