#pragma once
// The program's images, drawn rather than shipped: the notification-area and window
// icon, and the three lamp images of the status bar.
#include <windows.h>

#include "activity/lamps.h"

namespace vorna::win32 {

// An envelope on a blue disc, size by size pixels; the caller destroys it.
HICON makeProgramIcon(int size);

// One lamp image inside the rectangle: idle (dark), activity (green), error (red).
void drawLamp(HDC dc, const RECT& area, activity::LampImage image);

}  // namespace vorna::win32
