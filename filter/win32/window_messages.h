#pragma once
// Window messages of VORNA.exe's own that other programs may send: the notification
// area's callback to the main window. The test driver sends it as the shell would.
#include <windows.h>

namespace vorna::win32 {

inline constexpr const wchar_t* kMainWindowClass = L"VORNA_mdiMain";
inline constexpr const wchar_t* kStatusBarClass = L"VORNA_pic_stsbar";
// The icon's notifications arrive as this message with the mouse message in lParam.
// A message of its own keeps them apart from the mouse moving over the window itself.
inline constexpr UINT kTrayCallback = WM_APP + 1;
inline constexpr UINT kTrayIconId = 1;

}  // namespace vorna::win32
