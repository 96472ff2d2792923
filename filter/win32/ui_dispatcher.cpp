#include "win32/ui_dispatcher.h"

#include <utility>

namespace vorna::win32 {
namespace {

constexpr UINT kWakeUp = WM_APP + 40;
constexpr const wchar_t* kClassName = L"VORNA_UiDispatcher";

}  // namespace

UiDispatcher::UiDispatcher() {
  WindowClass windowClass;
  windowClass.name = kClassName;
  registerClass(windowClass);
  create(kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE);
}

UiDispatcher::~UiDispatcher() {
  std::deque<std::function<void()>> dropped;  // destroyed unlocked: a call's state may post
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(queue_);
  }
  // The window goes with the Window part: no wake-up reaches this object after it.
}

void UiDispatcher::post(std::function<void()> call) {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  queue_.push_back(std::move(call));
  wakeLocked();
}

// Only when no wake-up is on its way: the window's queue holds at most one of them.
// A wake-up that cannot be posted is tried again by the next call posted.
void UiDispatcher::wakeLocked() {
  if (wakePending_ || queue_.empty()) return;
  wakePending_ = PostMessageW(window(), kWakeUp, 0, 0) != FALSE;
}

// A call may open a modal box, whose message loop runs on this thread: a wake-up is
// posted before such a call whenever calls remain, so that the box's loop goes on
// running them in order, as it would run any window's messages. One wake-up runs at
// most the calls that were waiting when it came, so a steady stream of posts never
// keeps the window's other messages waiting.
void UiDispatcher::runQueued() {
  std::unique_lock lock(mutex_);
  wakePending_ = false;
  for (auto budget = queue_.size(); budget > 0 && !queue_.empty() && !closed_; --budget) {
    auto call = std::move(queue_.front());
    queue_.pop_front();
    wakeLocked();
    lock.unlock();
    call();
    call = nullptr;  // what it holds may post: freed unlocked
    lock.lock();
  }
}

LRESULT UiDispatcher::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kWakeUp) return defaultHandling(message, wParam, lParam);
  runQueued();
  return 0;
}

}  // namespace vorna::win32
