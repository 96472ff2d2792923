/*
 * Tests ThreadAlarm: that a set alarm rings once, no earlier than its time and on a thread other
 * than the caller's; that clearing or setting anew drops the earlier time; and that clear waits
 * for a ring already running.
 */
#include "core/alarm_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace vorna::narvel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls every 5 ms until the counter equals expected or time runs out, then checks once more so a
// ring at the deadline still counts.
bool within(std::chrono::milliseconds longest, const std::atomic<int>& rings, int expected) {
  for (const auto end = Clock::now() + longest; Clock::now() < end; std::this_thread::sleep_for(5ms))
    if (rings == expected) return true;
  return rings == expected;
}

TEST(ThreadAlarm, RingsOnceAtTheTimeSetOnItsOwnThread) {
  ThreadAlarm alarm;
  std::atomic<int> rings{0};
  std::thread::id ringer;
  const auto start = Clock::now();
  alarm.set(start + 50ms, [&] {
    ringer = std::this_thread::get_id();
    ++rings;
  });
  ASSERT_TRUE(within(5s, rings, 1));
  EXPECT_GE(Clock::now() - start, 50ms);
  EXPECT_NE(ringer, std::this_thread::get_id());
  // The extra wait gives a second ring time to show up.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(rings, 1) << "once";
}

TEST(ThreadAlarm, ClearedOrSetAnewItDoesNotRingForTheOldTime) {
  ThreadAlarm alarm;
  std::atomic<int> first{0}, second{0};
  alarm.set(Clock::now() + 30ms, [&] { ++first; });
  alarm.clear();
  // Setting again replaces this time, so this callback never runs although it comes due before the
  // 60 ms one.
  alarm.set(Clock::now() + 30ms, [&] { ++first; });
  alarm.set(Clock::now() + 60ms, [&] { ++second; });
  ASSERT_TRUE(within(5s, second, 1));
  EXPECT_EQ(first, 0);
}

TEST(ThreadAlarm, ClearWaitsForARingInProgress) {
  ThreadAlarm alarm;
  std::atomic<bool> ringing{false}, done{false};
  alarm.set(Clock::now(), [&] {
    ringing = true;
    std::this_thread::sleep_for(100ms);
    done = true;
  });
  while (!ringing) std::this_thread::sleep_for(1ms);
  // Called only once the callback has started, so clear meets a ring in progress.
  alarm.clear();
  EXPECT_TRUE(done) << "what the ring acts on may end once clear returns";
}

}  // namespace
}  // namespace vorna::narvel::testing
