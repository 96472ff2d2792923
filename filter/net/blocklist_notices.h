#pragma once
// The blocklist lookups' rows and the notices of zones set aside, handed to the
// interface in the order they came and many in one post: each message gives a row per
// zone and relay address, and a post per row costs the interface more than the mail.
// A post is made when the first notice waits; those that come before the interface
// takes it go with it.
#include <functional>
#include <mutex>
#include <variant>
#include <vector>

#include "analysis/blocklist_order.h"
#include "analysis/zone_health.h"
#include "ports/ui_dispatch.h"

namespace vorna::net {

using BlocklistNotice = std::variant<analysis::BlocklistRow, analysis::ZoneSetAside>;

class BlocklistNotices {
 public:
  // deliver runs on the interface's side, with the notices oldest first.
  using Deliver = std::function<void(const std::vector<BlocklistNotice>&)>;
  BlocklistNotices(UiDispatch& ui, Deliver deliver) : ui_(ui), deliver_(std::move(deliver)) {}

  void add(BlocklistNotice notice);  // from any thread

 private:
  void deliverWaiting();

  UiDispatch& ui_;
  Deliver deliver_;
  std::mutex mutex_;
  std::vector<BlocklistNotice> waiting_;
};

}  // namespace vorna::net
