#pragma once
// Calls posted to the UI thread from any thread, run there in the order posted. They wait
// in a queue of the dispatcher's own, not in the thread's message queue, whose 10,000
// messages would otherwise bound them: a full message queue would drop a row, a box or
// the control command. One wake-up message stands for all the calls waiting.
#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "common/win32/window.h"
#include "ports/ui_dispatch.h"

namespace vorna::win32 {

class UiDispatcher final : public UiDispatch, public Window {
 public:
  UiDispatcher();  // on the UI thread
  ~UiDispatcher() override;

  // Queues the call for the UI thread; a call posted after the dispatcher is gone is
  // dropped.
  void post(std::function<void()> call) override;

 private:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
  void wakeLocked();
  void runQueued();

  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool wakePending_ = false;  // a wake-up message is in the window's queue
  bool closed_ = false;
};

}  // namespace vorna::win32
