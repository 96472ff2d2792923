/*
 * Routes the messages of plain windows to their objects. create passes this as the creation
 * parameter; the procedure stores it in GWLP_USERDATA at WM_NCCREATE and calls handle for every
 * later message. At WM_NCDESTROY, the last message, it unlinks the object after handling.
 */
#include "common/win32/window.h"

namespace vorna::win32 {

Window::~Window() {
  if (window_ == nullptr) return;
  // The derived part is gone already: the procedure must not reach this object again.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

void Window::registerClass(const WindowClass& windowClass) {
  WNDCLASSEXW registered{};
  registered.cbSize = sizeof registered;
  registered.style = windowClass.style;
  registered.lpfnWndProc = procedure;
  registered.hInstance = GetModuleHandleW(nullptr);
  registered.hIcon = windowClass.icon;
  registered.hIconSm = windowClass.smallIcon;
  // IDC_ARROW is a narrow resource name under mingw's headers when UNICODE is not set.
  if (windowClass.arrowCursor) registered.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
  if (windowClass.background >= 0) {
    // A system colour is given to the class as its index plus one, the form hbrBackground takes
    // for a COLOR_ value.
    registered.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(windowClass.background + 1));
  }
  registered.lpszClassName = windowClass.name;
  RegisterClassExW(&registered);
}

HWND Window::create(const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int width,
                    int height, HWND parent, DWORD extendedStyle) {
  return CreateWindowExW(extendedStyle, className, title, style, x, y, width, height, parent, nullptr,
                         GetModuleHandleW(nullptr), this);
}

LRESULT CALLBACK Window::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages a window may get before WM_NCCREATE, and any that arrive after the destructor cleared
  // the pointer, get the default handling.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = self->handle(message, wParam, lParam);
  // This runs after handle, so the object still sees its window in WM_NCDESTROY.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
  }
  return result;
}

}  // namespace vorna::win32
