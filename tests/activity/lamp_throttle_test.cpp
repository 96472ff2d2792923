/*
 * Tests LampThrottle, which limits how often the images of two lamps are sent. The first change
 * goes out at once; a change made within kLampGap of the last send waits for a wake-up, and then
 * only the latest images are sent. ManualClock lets the tests move time by hand. Driver plays the
 * engine's part, taking each poll's optional update and its next wake-up time.
 */
#include <gtest/gtest.h>

#include "activity/lamp_throttle.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;
using activity::kLampGap;
using activity::LampThrottle;

// Image values for the lamps; both lamps start at kIdle, as the first update shows.
constexpr int kIdle = 0, kActivity = 1, kError = 2;

class ManualClock final : public clock::SteadyClock {
 public:
  time_point now() const override { return now_; }
  void advance(std::chrono::microseconds by) { now_ += by; }

 private:
  time_point now_ = time_point(std::chrono::hours(1));
};

// Drives the throttle as the engine does: poll on every change unless a wake-up is
// already armed, and poll again when the wake-up is due.
struct Driver {
  ManualClock clock;
  LampThrottle throttle{clock};
  std::optional<clock::SteadyClock::time_point> wakeAt;
  std::vector<activity::LampUpdate> sent;

  void apply(const activity::LampDecision& decision) {
    // A poll may send an update and may arm a wake-up. An empty askAt clears any wake-up armed
    // before.
    if (decision.send) sent.push_back(*decision.send);
    wakeAt = decision.askAt;
  }
  void set(int lamp, int image) {
    throttle.set(lamp, image);
    // While a wake-up is armed, a change only records the new image, and the wake-up's poll sends
    // the changes together.
    if (!wakeAt) apply(throttle.poll());
  }
  void advance(std::chrono::microseconds by) {
    clock.advance(by);
    if (wakeAt && clock.now() >= *wakeAt) apply(throttle.poll());
  }
};

TEST(LampThrottle, AFirstChangeGoesAtOnceAndALaterOneWhenTheGapHasPassed) {
  Driver d;
  d.set(0, kActivity);
  ASSERT_EQ(d.sent.size(), 1u);
  EXPECT_EQ(d.sent[0].images, (activity::LampImages{kActivity, kIdle}));
  EXPECT_EQ(d.sent[0].changed, (std::array<bool, 2>{true, false}));

  d.advance(10ms);
  d.set(1, kActivity);
  d.set(1, kError);
  EXPECT_EQ(d.sent.size(), 1u);
  ASSERT_TRUE(d.wakeAt);
  // The wake-up falls kLampGap after the first send, not after these changes. 10ms have already
  // passed, so it is the gap minus 10ms away.
  EXPECT_EQ(*d.wakeAt - d.clock.now(), kLampGap - 10ms);
  d.advance(kLampGap - 10ms);
  ASSERT_EQ(d.sent.size(), 2u);
  EXPECT_EQ(d.sent[1].images, (activity::LampImages{kActivity, kError}));
  EXPECT_EQ(d.sent[1].changed, (std::array<bool, 2>{false, true}));
  EXPECT_FALSE(d.wakeAt);
}

TEST(LampThrottle, AChangeUndoneWithinTheGapSendsNothing) {
  Driver d;
  d.set(0, kActivity);
  d.advance(5ms);
  // Returning to the image already sent before the wake-up leaves nothing to send, and no new
  // wake-up is armed.
  d.set(0, kIdle);
  d.set(0, kActivity);
  d.advance(kLampGap);
  EXPECT_EQ(d.sent.size(), 1u);
  EXPECT_FALSE(d.wakeAt);
}

TEST(LampThrottle, AFloodOfChangesSendsAboutTwentyASecondAndEndsOnTheLastState) {
  Driver d;
  // Ten thousand reads in a second, each lighting a lamp, and sessions ending now and then.
  for (int i = 0; i < 10000; ++i) {
    d.set(i % 2, i % 7 == 0 ? kIdle : kActivity);
    d.advance(100us);
  }
  d.set(0, kIdle);
  d.set(1, kError);
  d.advance(kLampGap);
  EXPECT_LE(d.sent.size(), 22u);
  EXPECT_GE(d.sent.size(), 19u);
  EXPECT_EQ(d.sent.back().images, (activity::LampImages{kIdle, kError}));
  // Each update from the second on must change at least one lamp.
  for (std::size_t i = 1; i < d.sent.size(); ++i) {
    EXPECT_TRUE(d.sent[i].changed[0] || d.sent[i].changed[1]) << "update " << i << " changes nothing";
  }
}

}  // namespace
}  // namespace vorna::testing
