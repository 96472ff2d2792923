#include "win32/about_window.h"

#include "mainwindow/main_window_model.h"
#include "win32/resource_ids.h"
#include "win32/text_width.h"
#include "win32/wide_text.h"

namespace vorna::win32 {
namespace {

constexpr UINT_PTR kCloseTimer = 1;  // Timer1

void setText(HWND dialog, int control, const std::string& text) {
  SetDlgItemTextW(dialog, control, widen(text).c_str());
}

// The version follows its caption ("Version" or "Versione") at one blank's distance.
void placeVersionAfterCaption(HWND dialog) {
  const HWND caption = GetDlgItem(dialog, IDC_ABOUT_VERSION_CAPTION);
  const HWND version = GetDlgItem(dialog, IDC_ABOUT_VERSION);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(caption, WM_GETFONT, 0, 0));
  const int captionWidth = textWidth(caption, font, windowText(caption)) + textWidth(caption, font, L"  ");
  RECT area{};
  GetWindowRect(caption, &area);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
  RECT versionArea{};
  GetWindowRect(version, &versionArea);
  SetWindowPos(version, nullptr, area.left + captionWidth, area.top, versionArea.right - versionArea.left,
               versionArea.bottom - versionArea.top, SWP_NOZORDER);
}

}  // namespace

AboutWindow::~AboutWindow() {
  if (window_ != nullptr) DestroyWindow(window_);
}

void AboutWindow::show(HWND owner, const AboutTexts& texts) {
  if (window_ == nullptr) {
    window_ = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUT), owner, procedure,
                                 reinterpret_cast<LPARAM>(this));
  }
  SetWindowTextW(window_, widen(texts.title).c_str());
  SendDlgItemMessageW(window_, IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon_), 0);
  setText(window_, IDC_ABOUT_VERSION_CAPTION, texts.versionCaption);
  setText(window_, IDC_ABOUT_VERSION, texts.version);
  setText(window_, IDC_ABOUT_NOTICE, texts.notice);
  placeVersionAfterCaption(window_);
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  SetTimer(window_, kCloseTimer, mainwindow::kAboutLifetime, nullptr);
}

INT_PTR CALLBACK AboutWindow::procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<AboutWindow*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      // The title in a larger type.
      LOGFONTW font{};
      font.lfHeight = -20;
      font.lfWeight = FW_BOLD;
      lstrcpyW(font.lfFaceName, L"Tahoma");
      SendDlgItemMessageW(dialog, IDC_ABOUT_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(CreateFontIndirectW(&font)), 0);
      return TRUE;
    }
    case WM_TIMER:
      if (wParam == kCloseTimer) DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY: {
      const auto font = reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, IDC_ABOUT_TITLE, WM_GETFONT, 0, 0));
      if (font != nullptr) DeleteObject(font);
      if (self != nullptr) self->window_ = nullptr;
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace vorna::win32
