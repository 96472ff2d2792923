/*
 * Shows a modeless About dialog with title, icon, version and notice, places the version after its
 * caption, puts the window on top and arms a timer whose tick destroys it. onInit creates a bold
 * title font and onDestroy deletes it, so the font belongs to the open window.
 */
#include "win32/about_window.h"

#include "mainwindow/main_window_model.h"
#include "win32/resource_ids.h"
#include "common/win32/text_width.h"
#include "common/win32/wide_text.h"

namespace vorna::win32 {
namespace {

constexpr UINT_PTR kCloseTimer = 1;  // Timer1

// The version follows its caption ("Version" or "Versione") at one blank's distance.
void placeVersionAfterCaption(HWND dialog) {
  const HWND caption = GetDlgItem(dialog, IDC_ABOUT_VERSION_CAPTION);
  const HWND version = GetDlgItem(dialog, IDC_ABOUT_VERSION);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(caption, WM_GETFONT, 0, 0));
  // Both widths are measured in the caption's own font, so the gap matches what is drawn: the
  // caption text plus two blanks.
  const int captionWidth = textWidth(caption, font, windowText(caption)) + textWidth(caption, font, L"  ");
  RECT area{};
  GetWindowRect(caption, &area);
  // The caption's two corners go from screen to dialog client coordinates, the frame SetWindowPos
  // uses for a child.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  RECT versionArea{};
  GetWindowRect(version, &versionArea);
  // Only the position changes; the version keeps its own width and height.
  SetWindowPos(version, nullptr, area.left + captionWidth, area.top, versionArea.right - versionArea.left,
               versionArea.bottom - versionArea.top, SWP_NOZORDER);
}

}  // namespace

AboutWindow::~AboutWindow() { destroy(); }

void AboutWindow::show(HWND owner, const AboutTexts& texts) {
  createFrom(IDD_ABOUT, owner);
  SetWindowTextW(window(), widen(texts.title).c_str());
  SendMessageW(item(IDC_ABOUT_ICON), STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  setItemText(IDC_ABOUT_VERSION_CAPTION, texts.versionCaption);
  setItemText(IDC_ABOUT_VERSION, texts.version);
  setItemText(IDC_ABOUT_NOTICE, texts.notice);
  placeVersionAfterCaption(window());
  SetWindowPos(window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  // onTimer destroys the window only for this timer's id.
  SetTimer(window(), kCloseTimer, mainwindow::kAboutLifetime, nullptr);
}

// The title in a larger type.
void AboutWindow::onInit() {
  LOGFONTW font{};
  // A negative height asks for a character height of 20 units rather than a cell height.
  font.lfHeight = -20;
  font.lfWeight = FW_BOLD;
  lstrcpyW(font.lfFaceName, L"Tahoma");
  titleFont_ = CreateFontIndirectW(&font);
  SendMessageW(item(IDC_ABOUT_TITLE), WM_SETFONT, reinterpret_cast<WPARAM>(titleFont_), 0);
}

void AboutWindow::onTimer(UINT_PTR timer) {
  if (timer == kCloseTimer) destroy();
}

void AboutWindow::onDestroy() {
  if (titleFont_ != nullptr) DeleteObject(titleFont_);
  titleFont_ = nullptr;
}

}  // namespace vorna::win32
