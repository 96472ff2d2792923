#pragma once
// frmSplash, the About window: topmost, modeless, and gone by itself five seconds after
// it opens.
#include <windows.h>

#include <string>

namespace vorna::win32 {

struct AboutTexts {
  std::string title;           // the menu item's caption, for the task list and tools
  std::string versionCaption;  // entry 1
  std::string version;         // VersioneProgramma
  std::string notice;          // entry 54
};

class AboutWindow {
 public:
  explicit AboutWindow(HICON icon) : icon_(icon) {}
  ~AboutWindow();
  // Opens the window (or brings the open one forward, its five seconds starting again).
  void show(HWND owner, const AboutTexts& texts);
  HWND window() const { return window_; }

 private:
  static INT_PTR CALLBACK procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  HICON icon_;
  HWND window_ = nullptr;
};

}  // namespace vorna::win32
