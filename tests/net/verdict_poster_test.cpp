/*
 * Checks how net::VerdictPoster batches account verdicts: the first add is handed to the sink at
 * once, and the adds right after it are held until a timer on the io_context hands them over
 * together. flush hands over what is held, and the timer then does not send those verdicts again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/verdict_poster.h"

namespace vorna::testing {
namespace {

using net::AccountVerdict;

// Each hand-over as the accounts it carried, in order.
struct Handed {
  std::vector<std::vector<int>> groups;
  // Each call of the returned sink appends one group, so groups.size() counts the hand-overs.
  net::VerdictPoster::Send sink() {
    return [this](std::vector<AccountVerdict> verdicts) {
      groups.emplace_back();
      for (const auto& v : verdicts) groups.back().push_back(v.account);
    };
  }
};

TEST(VerdictPoster, TheFirstGoesAtOnceAndThoseRightAfterItTogetherOnceTheIntervalIsOver) {
  asio::io_context io;
  Handed handed;
  net::VerdictPoster poster(io, handed.sink());
  poster.add({1, analysis::Verdict{}});
  EXPECT_EQ(handed.groups, (std::vector<std::vector<int>>{{1}}));
  poster.add({2, analysis::Verdict{true, "KeyWord"}});
  poster.add({3, analysis::Verdict{}});
  EXPECT_EQ(handed.groups.size(), 1u);  // held back
  io.run();
  EXPECT_EQ(handed.groups, (std::vector<std::vector<int>>{{1}, {2, 3}}));
}

// A report that must not overtake the verdicts before it sends them first.
TEST(VerdictPoster, FlushHandsOverWhatIsHeldAndTheTimerThenSendsNothingTwice) {
  asio::io_context io;
  Handed handed;
  net::VerdictPoster poster(io, handed.sink());
  poster.add({1, analysis::Verdict{}});
  poster.add({2, analysis::Verdict{}});
  poster.flush();
  // The second flush has nothing held and must not add an empty group.
  poster.flush();
  EXPECT_EQ(handed.groups, (std::vector<std::vector<int>>{{1}, {2}}));
  io.run();
  EXPECT_EQ(handed.groups, (std::vector<std::vector<int>>{{1}, {2}}));
}

}  // namespace
}  // namespace vorna::testing
