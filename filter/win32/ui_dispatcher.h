#pragma once
// Calls posted to the UI thread from any thread: each call travels as a window message
// to a message-only window of the UI thread and runs there, in order.
#include <windows.h>

#include <functional>

#include "ports/ui_dispatch.h"

namespace vorna::win32 {

class UiDispatcher final : public UiDispatch {
 public:
  UiDispatcher();  // on the UI thread
  ~UiDispatcher();
  UiDispatcher(const UiDispatcher&) = delete;
  UiDispatcher& operator=(const UiDispatcher&) = delete;

  // Queues the call for the UI thread; a call posted after the dispatcher is gone is
  // dropped.
  void post(std::function<void()> call) override;

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND window_ = nullptr;
};

}  // namespace vorna::win32
