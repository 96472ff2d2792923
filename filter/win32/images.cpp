/*
 * Draws the program icon and the status lamps with GDI; withColours wraps every shape with a fresh
 * pen and brush and puts the old ones back. makeProgramIcon paints a disc, rectangle and red V
 * into a colour bitmap, builds a monochrome mask from the same disc, and turns both into an icon.
 */
#include "win32/images.h"

namespace vorna::win32 {
namespace {

// Draws with a pen and brush of the given colours, then restores the old ones.
template <typename Draw>
void withColours(HDC dc, COLORREF pen, COLORREF brush, int penWidth, Draw draw) {
  const HPEN newPen = CreatePen(PS_SOLID, penWidth, pen);
  const HBRUSH newBrush = CreateSolidBrush(brush);
  const auto oldPen = SelectObject(dc, newPen);
  const auto oldBrush = SelectObject(dc, newBrush);
  draw();
  // The old objects go back in before the new ones are deleted, so nothing still selected is
  // deleted.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(newPen);
  DeleteObject(newBrush);
}

void drawIcon(HDC dc, int size) {
  const int s = size;
  withColours(dc, RGB(20, 60, 140), RGB(40, 100, 200), 1, [&] { Ellipse(dc, 0, 0, s, s); });
  // For size 32: left 6, right 26, top 9, bottom 22; the V then runs to (16,17) and up to (25,9).
  const int left = s / 5, right = s - s / 5, top = s * 3 / 10, bottom = s * 7 / 10;
  withColours(dc, RGB(90, 90, 90), RGB(255, 255, 255), 1, [&] { Rectangle(dc, left, top, right, bottom); });
  // Icons of 32 pixels or more get a 2-pixel line.
  withColours(dc, RGB(200, 30, 30), RGB(255, 255, 255), s >= 32 ? 2 : 1, [&] {
    MoveToEx(dc, left, top, nullptr);
    LineTo(dc, s / 2, s / 2 + 1);
    LineTo(dc, right - 1, top);
  });
}

}  // namespace

HICON makeProgramIcon(int size) {
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  const HBITMAP colour = CreateCompatibleBitmap(screen, size, size);
  const auto old = SelectObject(dc, colour);
  const RECT all{0, 0, size, size};
  // Black behind the disc, so that with the mask's white those corners show what lies beneath.
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  drawIcon(dc, size);
  SelectObject(dc, old);

  // The mask: white (transparent) outside the disc, black inside.
  const HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
  const auto oldMask = SelectObject(dc, mask);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  withColours(dc, RGB(0, 0, 0), RGB(0, 0, 0), 1, [&] { Ellipse(dc, 0, 0, size, size); });
  SelectObject(dc, oldMask);

  // TRUE makes an icon rather than a cursor; the hotspot fields are unused for icons.
  ICONINFO info{TRUE, 0, 0, mask, colour};
  const HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies the bitmaps, so they are freed here.
  DeleteObject(mask);
  DeleteObject(colour);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return icon;
}

void drawLamp(HDC dc, const RECT& area, activity::LampImage image) {
  // Any image other than Activity or Error is drawn as the dim unlit lamp.
  COLORREF fill = RGB(70, 90, 70);
  if (image == activity::LampImage::Activity) fill = RGB(40, 220, 60);
  if (image == activity::LampImage::Error) fill = RGB(230, 40, 30);
  withColours(dc, RGB(40, 40, 40), fill, 1, [&] { Ellipse(dc, area.left, area.top, area.right, area.bottom); });
  // A small highlight, so the lamp reads as a lamp.
  const int w = area.right - area.left;
  withColours(dc, RGB(235, 245, 235), RGB(235, 245, 235), 1, [&] {
    // Placed from the width alone: for w 20 at left 0, top 0 the highlight spans (5,4) to (10,9).
    Ellipse(dc, area.left + w / 4, area.top + w / 5, area.left + w / 2, area.top + w * 9 / 20);
  });
}

}  // namespace vorna::win32
