#pragma once
// The Alarm port on a thread of its own: it sleeps until the time set and rings once.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "core/ports.h"

namespace vorna::narvel {

class ThreadAlarm final : public Alarm {
 public:
  ThreadAlarm();
  ~ThreadAlarm() override;
  ThreadAlarm(const ThreadAlarm&) = delete;
  ThreadAlarm& operator=(const ThreadAlarm&) = delete;

  void set(std::chrono::steady_clock::time_point when, std::function<void()> ring) override;
  // Returns once no ring runs or can run any more, so what the ring acts on may end.
  void clear() override;

 private:
  void loop();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::chrono::steady_clock::time_point> when_;
  std::function<void()> ring_;
  bool ringing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vorna::narvel
