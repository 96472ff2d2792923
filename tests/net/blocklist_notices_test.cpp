#include "net/blocklist_notices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorna::net {
namespace {

// Keeps what is posted until the test runs it, as the interface's queue would.
class HeldDispatch final : public UiDispatch {
 public:
  void post(std::function<void()> call) override { calls.push_back(std::move(call)); }
  void runAll() {
    auto now = std::move(calls);
    calls.clear();
    for (auto& call : now) call();
  }
  std::vector<std::function<void()>> calls;
};

std::string describe(const BlocklistNotice& notice) {
  if (const auto* row = std::get_if<analysis::BlocklistRow>(&notice)) return row->QueryName;
  return "set aside " + std::get<analysis::ZoneSetAside>(notice).health.zone;
}

// The first notice goes at once; those that follow within the interval go together in
// one post when it is over, in the order they came; a flush sends what is held at once.
TEST(BlocklistNotices, NoticesRightAfterAPostGoTogetherInTheOrderTheyCame) {
  asio::io_context io;
  HeldDispatch ui;
  std::vector<std::vector<std::string>> deliveries;
  BlocklistNotices notices(io, ui, [&](const std::vector<BlocklistNotice>& delivered) {
    deliveries.emplace_back();
    for (const auto& notice : delivered) deliveries.back().push_back(describe(notice));
  });
  analysis::ZoneSetAside setAside;
  setAside.health.zone = "dead.test";
  notices.add(analysis::BlocklistRow{"1.0.0.127.a.test", "Name Error"});
  EXPECT_EQ(ui.calls.size(), 1u);  // at once
  ui.runAll();
  notices.add(analysis::BlocklistRow{"2.0.0.127.a.test", "Name Error"});
  notices.add(setAside);
  notices.add(analysis::BlocklistRow{"2.0.0.127.b.test", "Name Error"});
  EXPECT_TRUE(ui.calls.empty());  // held back
  io.run();
  EXPECT_EQ(ui.calls.size(), 1u);  // one post for all three
  ui.runAll();
  notices.add(analysis::BlocklistRow{"3.0.0.127.a.test", "Name Error"});
  notices.flush();
  notices.flush();
  EXPECT_EQ(ui.calls.size(), 1u);
  ui.runAll();
  io.restart();
  io.run();
  EXPECT_TRUE(ui.calls.empty()) << "nothing sent twice";
  EXPECT_EQ(deliveries, (std::vector<std::vector<std::string>>{{"1.0.0.127.a.test"},
                                                               {"2.0.0.127.a.test", "set aside dead.test", "2.0.0.127.b.test"},
                                                               {"3.0.0.127.a.test"}}));
}

}  // namespace
}  // namespace vorna::net
