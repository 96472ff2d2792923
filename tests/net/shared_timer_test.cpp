#include "net/shared_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;

// Waits run in the order of their moments whatever the order they were listed in (one
// sooner than the timer is set for included); a dropped one never runs; one listed from
// a running call runs too.
TEST(SharedTimer, WaitsRunInTheOrderOfTheirMomentsAndDroppedOnesNever) {
  asio::io_context io;
  net::SharedTimer timer(io);
  std::vector<std::string> ran;
  const auto start = net::SharedTimer::Clock::now();
  timer.at(start + 60ms, [&] { ran.push_back("60"); });
  const auto dropped = timer.at(start + 20ms, [&] { ran.push_back("20, dropped"); });
  timer.at(start + 40ms, [&] {
    ran.push_back("40");
    timer.at(start + 50ms, [&] { ran.push_back("50, from 40"); });
  });
  timer.at(start + 10ms, [&] { ran.push_back("10"); });
  timer.drop(dropped);
  io.run();
  EXPECT_EQ(ran, (std::vector<std::string>{"10", "40", "50, from 40", "60"}));
  EXPECT_EQ(timer.waiting(), 0u);
  EXPECT_GE(net::SharedTimer::Clock::now() - start, 60ms);
}

TEST(SharedTimer, WaitsStillListedWhenItGoesNeverRun) {
  asio::io_context io;
  bool ran = false;
  {
    net::SharedTimer timer(io);
    timer.at(net::SharedTimer::Clock::now(), [&] { ran = true; });
  }
  io.run();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace vorna::testing
