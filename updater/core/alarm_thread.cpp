/*
 * One background thread waits on a condition variable for the single pending alarm. When its time
 * comes, it takes the ring, clears it and calls it. set replaces any pending alarm, clear removes
 * it and waits out a ring in progress, and the destructor stops and joins the thread.
 */
#include "core/alarm_thread.h"

namespace vorna::narvel {

ThreadAlarm::ThreadAlarm() : thread_([this] { loop(); }) {}

ThreadAlarm::~ThreadAlarm() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ThreadAlarm::set(std::chrono::steady_clock::time_point when, std::function<void()> ring) {
  {
    std::lock_guard lock(mutex_);
    when_ = when;
    ring_ = std::move(ring);
  }
  changed_.notify_all();
}

void ThreadAlarm::clear() {
  std::unique_lock lock(mutex_);
  when_.reset();
  ring_ = nullptr;
  changed_.notify_all();
  changed_.wait(lock, [this] { return !ringing_; });
}

void ThreadAlarm::loop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!when_) {
      changed_.wait(lock);
      continue;
    }
    if (std::chrono::steady_clock::now() < *when_) {
      changed_.wait_until(lock, *when_);
      continue;  // set anew, cleared, or the time has come: look again
    }
    auto ring = std::move(ring_);
    when_.reset();
    ring_ = nullptr;
    ringing_ = true;
    // Unlocked while ringing so the ring may call set; clear watches ringing_ instead.
    lock.unlock();
    if (ring) ring();
    lock.lock();
    ringing_ = false;
    changed_.notify_all();
  }
}

}  // namespace vorna::narvel
