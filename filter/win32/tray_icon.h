#pragma once
// The icon in the notification area: added once, removed on the way out.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace vorna::win32 {

class TrayIcon {
 public:
  // Identifier 1; message, icon and tip valid; notifications to owner as kTrayCallback.
  void add(HWND owner, HICON icon, const std::wstring& tip);
  // The tip shown over the icon (at most 63 characters are kept).
  void setTip(const std::wstring& tip);
  void remove();
  bool shown() const { return shown_; }

 private:
  NOTIFYICONDATAW record_{};
  bool shown_ = false;
};

}  // namespace vorna::win32
