/*
 * Queues notices under a lock and hands them to the interface in batches: only the add that finds
 * the queue empty posts, so that one post carries every notice added before it runs.
 */
#include "net/blocklist_notices.h"

namespace vorna::net {

void BlocklistNotices::add(BlocklistNotice notice) {
  bool first = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    first = waiting_.empty();
    waiting_.push_back(std::move(notice));
  }
  if (first) ui_.post([this] { deliverWaiting(); });
}

void BlocklistNotices::deliverWaiting() {
  std::vector<BlocklistNotice> notices;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    notices.swap(waiting_);
  }
  deliver_(notices);
}

}  // namespace vorna::net
