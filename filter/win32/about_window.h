#pragma once
// The About window: topmost, modeless, and gone by itself five seconds after
// it opens.
#include <string>

#include "common/win32/dialog_window.h"

namespace vorna::win32 {

struct AboutTexts {
  std::string title;           // the menu item's caption, for the task list and tools
  std::string versionCaption;  // Text::Version
  std::string version;         // VersioneProgramma
  std::string notice;          // Text::CopyrightNotice
};

class AboutWindow final : public DialogWindow {
 public:
  explicit AboutWindow(HICON icon) : icon_(icon) {}
  ~AboutWindow() override;
  // Opens the window (or brings the open one forward, its five seconds starting again).
  void show(HWND owner, const AboutTexts& texts);

 private:
  void onInit() override;
  void onTimer(UINT_PTR timer) override;
  void onDestroy() override;

  HICON icon_;
  HFONT titleFont_ = nullptr;
};

}  // namespace vorna::win32
