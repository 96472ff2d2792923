/*
 * Measures text in a window's font and reads a window's caption.
 */
#include "common/win32/text_width.h"

namespace vorna::win32 {

int textWidth(HWND window, HFONT font, std::wstring_view text) {
  const HDC dc = GetDC(window);
  const auto old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  // The old font goes back before the DC is released.
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return size.cx;
}

std::wstring windowText(HWND window) {
  // This leaves room for the NUL that GetWindowTextW writes; the string is then cut to the count
  // it copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace vorna::win32
