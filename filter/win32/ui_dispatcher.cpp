#include "win32/ui_dispatcher.h"

#include <memory>

namespace vorna::win32 {
namespace {

constexpr UINT kQueuedCall = WM_APP + 40;
constexpr const wchar_t* kClassName = L"VORNA_UiDispatcher";

}  // namespace

UiDispatcher::UiDispatcher() {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClassName;
  RegisterClassW(&windowClass);
  window_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
}

UiDispatcher::~UiDispatcher() {
  // Calls still queued are freed with the window's messages.
  MSG message;
  while (PeekMessageW(&message, window_, kQueuedCall, kQueuedCall, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
  DestroyWindow(window_);
}

void UiDispatcher::post(std::function<void()> call) {
  auto queued = std::make_unique<std::function<void()>>(std::move(call));
  if (PostMessageW(window_, kQueuedCall, 0, reinterpret_cast<LPARAM>(queued.get()))) queued.release();
}

LRESULT CALLBACK UiDispatcher::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kQueuedCall) return DefWindowProcW(window, message, wParam, lParam);
  std::unique_ptr<std::function<void()>> call(reinterpret_cast<std::function<void()>*>(lParam));
  (*call)();
  return 0;
}

}  // namespace vorna::win32
