/*
 * Keeps one notification-area record for the owner window. add fills it and registers the icon,
 * setTip changes only the tip, and remove deletes the icon; shown_ records whether the shell
 * accepted the add, so modify and delete are sent only for an icon it holds.
 */
#include "win32/tray_icon.h"

#include <shellapi.h>

#include "win32/window_messages.h"

namespace vorna::win32 {

void TrayIcon::add(HWND owner, HICON icon, const std::wstring& tip) {
  record_.cbSize = NOTIFYICONDATAW_V1_SIZE;  // the original record: id, flags, message, icon, 64-character tip
  record_.hWnd = owner;
  record_.uID = kTrayIconId;
  record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record_.uCallbackMessage = kTrayCallback;
  record_.hIcon = icon;
  lstrcpynW(record_.szTip, tip.c_str(), 64);
  shown_ = Shell_NotifyIconW(NIM_ADD, &record_) != FALSE;
}

void TrayIcon::setTip(const std::wstring& tip) {
  lstrcpynW(record_.szTip, tip.c_str(), 64);
  if (!shown_) return;
  // Only the tip flag is set, so the modify touches nothing else; the full flag set is put back
  // afterwards for any later use of the record.
  record_.uFlags = NIF_TIP;
  Shell_NotifyIconW(NIM_MODIFY, &record_);
  record_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
}

void TrayIcon::remove() {
  if (!shown_) return;
  Shell_NotifyIconW(NIM_DELETE, &record_);
  shown_ = false;
}

}  // namespace vorna::win32
