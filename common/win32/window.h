#pragma once
// The one window procedure of the programs' plain (non-dialog) windows. A window class
// derives from Window, registers its class through registerClass and creates itself
// with create; the procedure finds the object through the pointer written once, at
// WM_NCCREATE, and forgets it at WM_NCDESTROY, so no message reaches an object after its
// window is gone.
#include <windows.h>

namespace vorna::win32 {

struct WindowClass {
  const wchar_t* name = nullptr;
  UINT style = 0;
  int background = -1;  // a system colour (COLOR_...), or -1 for none
  HICON icon = nullptr;
  HICON smallIcon = nullptr;
  bool arrowCursor = false;
};

class Window {
 public:
  Window() = default;
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  HWND window() const { return window_; }

 protected:
  // Registers a class whose windows are answered by Window's procedure.
  static void registerClass(const WindowClass& windowClass);
  // Creates the window; window() is set before the first message is handled.
  HWND create(const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int width, int height,
              HWND parent, DWORD extendedStyle = 0);
  // Every message of the window; what it does not handle goes to defaultHandling.
  virtual LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) {
    return defaultHandling(message, wParam, lParam);
  }
  LRESULT defaultHandling(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window_, message, wParam, lParam);
  }

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HWND window_ = nullptr;
};

}  // namespace vorna::win32
