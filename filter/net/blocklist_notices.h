#pragma once
// The blocklist lookups' rows and the notices of zones set aside, handed to the
// interface in the order they came and many in one post (net/paced_hand_over.h): each
// message gives a row per zone and relay address, and a post per row costs the
// interface more than the mail (under Wine a message to its thread and four wineserver
// requests, against eight for the lookup itself).
#include <asio.hpp>
#include <chrono>
#include <functional>
#include <variant>
#include <vector>

#include "analysis/blocklist_order.h"
#include "analysis/zone_health.h"
#include "clock/steady_clock.h"
#include "net/paced_hand_over.h"
#include "ports/ui_dispatch.h"

namespace vorna::net {

inline constexpr std::chrono::milliseconds kBlocklistNoticeInterval{50};

using BlocklistNotice = std::variant<analysis::BlocklistRow, analysis::ZoneSetAside>;

class BlocklistNotices {
 public:
  // deliver runs on the interface's side, with the notices oldest first.
  using Deliver = std::function<void(const std::vector<BlocklistNotice>&)>;
  BlocklistNotices(asio::io_context& io, UiDispatch& ui, Deliver deliver,
                   const clock::SteadyClock& clock = clock::realSteadyClock())
      : paced_(io, kBlocklistNoticeInterval,
               [&ui, deliver = std::move(deliver)](std::vector<BlocklistNotice> notices) {
                 ui.post([deliver, notices = std::move(notices)] { deliver(notices); });
               },
               clock) {}

  void add(BlocklistNotice notice) { paced_.add(std::move(notice)); }  // on the io_context's thread
  // What is held goes now: before a post that must not overtake it.
  void flush() { paced_.flush(); }

 private:
  PacedHandOver<BlocklistNotice> paced_;
};

}  // namespace vorna::net
