// Answers a message box as a person would: waits for a dialog with the given title,
// prints its text (UTF-8) and presses the given button.
// Usage: box_driver.exe <title> <ok|yes|no> <seconds>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "win32/wide_text.h"

namespace {

struct Search {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  wchar_t className[64] = {};
  wchar_t title[256] = {};
  GetClassNameW(window, className, 64);
  GetWindowTextW(window, title, 256);
  if (std::wstring(className) == L"#32770" && search->title == title && IsWindowVisible(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The message text of a message box is its static control with identifier 0xFFFF.
std::wstring boxText(HWND box) {
  wchar_t text[4096] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 4096);
  return text;
}

int buttonId(const std::string& name) {
  if (name == "yes") return IDYES;
  if (name == "no") return IDNO;
  return IDOK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: box_driver <title> <ok|yes|no> <seconds>\n");
    return 2;
  }
  Search search{vorna::win32::widen(argv[1])};
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(std::atoi(argv[3]) * 1000);
  while (search.found == nullptr && GetTickCount() < deadline) {
    EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) Sleep(100);
  }
  if (search.found == nullptr) {
    std::fprintf(stderr, "no dialog titled %s\n", argv[1]);
    return 1;
  }
  const auto text = vorna::win32::narrow(boxText(search.found));
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  PostMessageW(search.found, WM_COMMAND, MAKEWPARAM(buttonId(argv[2]), BN_CLICKED), 0);
  return 0;
}
