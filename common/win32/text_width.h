#pragma once
// Text measures for laying out labels and grid columns.
#include <windows.h>

#include <string>
#include <string_view>

namespace vorna::win32 {

// The width in pixels of a text written in a font on the window's screen.
int textWidth(HWND window, HFONT font, std::wstring_view text);

// A window's text (a label's caption).
std::wstring windowText(HWND window);

}  // namespace vorna::win32
