#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "win32/ui_dispatcher.h"

namespace vorna::testing {
namespace {

using win32::UiDispatcher;

// Runs this thread's messages until done() or the time limit; counts them in `messages`.
template <typename Done>
bool pumpUntil(Done done, std::chrono::seconds limit = std::chrono::seconds(30), int* messages = nullptr) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (messages != nullptr) ++*messages;
      DispatchMessageW(&message);
    }
  }
  return true;
}

// Windows drops a posted message once a thread's queue holds 10,000 (Wine does not): the
// calls wait in the dispatcher, and the thread's queue sees a wake-up or two.
TEST(UiDispatcher, MoreCallsThanAMessageQueueHoldsAllRunInOrderOnAFewMessages) {
  UiDispatcher ui;
  constexpr std::size_t kCalls = 25000;
  std::vector<std::size_t> ran;
  std::thread engine([&] {
    for (std::size_t i = 0; i < kCalls; ++i) ui.post([&ran, i] { ran.push_back(i); });
  });
  engine.join();  // every call is queued before the UI thread runs any
  int messages = 0;
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == kCalls; }, std::chrono::seconds(30), &messages))
      << ran.size() << " of " << kCalls << " ran";
  for (std::size_t i = 0; i < kCalls; ++i) ASSERT_EQ(ran[i], i);
  EXPECT_LE(messages, 3);
}

TEST(UiDispatcher, CallsFromSeveralThreadsWhileTheUiRunsKeepEachThreadsOrder) {
  UiDispatcher ui;
  constexpr int kThreads = 4, kCalls = 5000;
  std::vector<std::vector<int>> ran(kThreads);
  std::atomic<int> total{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        ui.post([&, t, i] {
          ran[static_cast<std::size_t>(t)].push_back(i);
          ++total;
        });
      }
    });
  }
  const bool all = pumpUntil([&] { return total == kThreads * kCalls; });
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(all) << total << " ran";
  for (const auto& calls : ran) {
    ASSERT_EQ(calls.size(), static_cast<std::size_t>(kCalls));
    for (int i = 0; i < kCalls; ++i) ASSERT_EQ(calls[static_cast<std::size_t>(i)], i);
  }
}

// A message box runs a message loop of its own inside the call that shows it; the calls
// behind it go on running there, in order.
TEST(UiDispatcher, CallsBehindAModalLoopRunInsideIt) {
  UiDispatcher ui;
  std::vector<std::string> ran;
  ui.post([&] {
    ran.push_back("box opens");
    const bool reached = pumpUntil([&] { return ran.size() == 3; }, std::chrono::seconds(10));
    ran.push_back(reached ? "box closes" : "box timed out");
  });
  ui.post([&] { ran.push_back("row 1"); });
  ui.post([&] { ran.push_back("row 2"); });
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 4; }));
  EXPECT_EQ(ran, (std::vector<std::string>{"box opens", "row 1", "row 2", "box closes"}));
}

TEST(UiDispatcher, ACallMayPostAnother) {
  UiDispatcher ui;
  std::vector<int> ran;
  ui.post([&] {
    ran.push_back(1);
    ui.post([&] { ran.push_back(3); });
    ran.push_back(2);
  });
  ASSERT_TRUE(pumpUntil([&] { return ran.size() == 3; }));
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace vorna::testing
