#include "win32/main_window.h"

#include <shellapi.h>

#include <algorithm>
#include <array>

#include "settings/ini_access.h"
#include "win32/images.h"
#include "common/win32/text_width.h"
#include "version/version_check.h"
#include "win32/updater.h"
#include "common/win32/wide_text.h"
#include "win32/window_messages.h"

namespace vorna::win32 {
namespace {

using mainwindow::MenuItem;

constexpr UINT_PTR kClockTimer = 1;  // the status bar's clock
constexpr int kStatusBarHeight = 24;
constexpr int kLampSize = 14;
constexpr int kFirstMenuId = 1000;

int menuId(MenuItem item) { return kFirstMenuId + static_cast<int>(item); }

const std::string& product() {
  static const std::string title(settings::kProductName);
  return title;
}

// The date in the user's locale ("dddd, dd mmmm yyyy") and the time.
std::string nowLabel() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t date[128] = {};
  GetDateFormatW(LOCALE_USER_DEFAULT, 0, &now, L"dddd, dd MMMM yyyy", date, 128);
  return mainwindow::dateTimeLabel(narrow(date), now.wHour, now.wMinute, now.wSecond);
}

// Sent to every top-level window when the taskbar is created again (Explorer restarted).
const UINT kTaskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");

}  // namespace

MainWindow::MainWindow(MainWindowServices services)
    : services_(std::move(services)),
      bigIcon_(makeProgramIcon(32)),
      smallIcon_(makeProgramIcon(16)),
      about_(bigIcon_),
      panel_(services_.panel) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  statusFont_ = CreateFontIndirectW(&metrics.lfStatusFont);
}

MainWindow::~MainWindow() {
  tray_.remove();
  if (window() != nullptr) DestroyWindow(window());  // while the object is whole
  DeleteObject(statusFont_);
  DestroyIcon(bigIcon_);
  DestroyIcon(smallIcon_);
}

void MainWindow::load() {
  registerClass({kMainWindowClass, CS_DBLCLKS, COLOR_APPWORKSPACE, bigIcon_, smallIcon_, true});
  registerClass({kStatusBarClass, CS_DBLCLKS, COLOR_BTNFACE, nullptr, nullptr, true});
  create(kMainWindowClass, widen(product()).c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
         CW_USEDEFAULT, 600, 380, nullptr);
  SetWindowPos(window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  status_.setAccounts(services_.state.accounts);
  trayTip_ = widen(status_.trayTip(services_.state.texts(), now()));
  tray_.add(window(), smallIcon_, trayTip_);
  buildMenus();
  createStatusBar();
  chooseLanguage(services_.state.texts().language());
  SetTimer(window(), kClockTimer, mainwindow::kClockInterval, nullptr);
}

void MainWindow::end() {
  if (ending_) return;
  ending_ = true;
  tray_.remove();
  if (services_.beforeEnd) services_.beforeEnd();
  DestroyWindow(window());
}

void MainWindow::buildMenus() {
  struct Popup {
    MenuItem title;
    std::vector<MenuItem> items;
  };
  const Popup popups[] = {
      {MenuItem::File, {MenuItem::Exit}},
      {MenuItem::Options,
       {MenuItem::Accounts, MenuItem::SafeAddresses, MenuItem::RecentMessages, MenuItem::Blocklists,
        MenuItem::LanguageMenu}},
      {MenuItem::Help,
       {MenuItem::About, MenuItem::OnlineUpdate, MenuItem::Support, MenuItem::HomePage, MenuItem::Guide}},
  };
  const HMENU bar = CreateMenu();
  for (const auto& popup : popups) {
    const HMENU menu = CreatePopupMenu();
    for (const auto item : popup.items) {
      menuPlaces_[item] = {menu, static_cast<UINT>(GetMenuItemCount(menu))};
      if (item == MenuItem::LanguageMenu) {
        const HMENU languages = CreatePopupMenu();
        for (const auto choice : {MenuItem::Italian, MenuItem::English}) {
          menuPlaces_[choice] = {languages, static_cast<UINT>(GetMenuItemCount(languages))};
          AppendMenuW(languages, MF_STRING, menuId(choice), L"");
        }
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(languages), L"");
      } else {
        AppendMenuW(menu, MF_STRING, menuId(item), L"");
      }
    }
    menuPlaces_[popup.title] = {bar, static_cast<UINT>(GetMenuItemCount(bar))};
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(menu), L"");
  }
  SetMenu(window(), bar);
  for (const auto& caption : mainwindow::kMenuCaptions) {
    if (!offered(caption.item)) EnableMenuItem(bar, menuId(caption.item), MF_BYCOMMAND | MF_GRAYED);
  }
}

const std::function<void()>* MainWindow::windowOpener(MenuItem item) const {
  switch (item) {
    case MenuItem::Accounts: return &services_.openAccountWindow;
    case MenuItem::SafeAddresses: return &services_.openSafeAddressWindow;
    case MenuItem::Blocklists: return &services_.openBlocklistWindow;
    case MenuItem::RecentMessages: return &services_.openRecentMessages;
    default: return nullptr;
  }
}

bool MainWindow::offered(MenuItem item) const {
  const auto* open = windowOpener(item);
  return open == nullptr || *open;
}

// The menus and the version panel in the current language.
void MainWindow::showLanguage() {
  for (const auto& caption : mainwindow::kMenuCaptions) {
    const auto place = menuPlaces_.at(caption.item);
    auto text = widen(services_.state.text(caption.caption));
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    SetMenuItemInfoW(place.parent, place.position, TRUE, &info);
  }
  DrawMenuBar(window());
  showVersion();
  showStatus();
}

// The tip and the window's empty area say the state again when it changed (the clock's
// tick also turns the counts over at midnight).
void MainWindow::showStatus() {
  const auto& texts = services_.state.texts();
  const auto moment = now();
  auto tip = widen(status_.trayTip(texts, moment));
  if (tip != trayTip_) {
    trayTip_ = std::move(tip);
    tray_.setTip(trayTip_);
  }
  auto lines = status_.lines(texts, moment);
  if (lines == statusLines_) return;
  statusLines_ = std::move(lines);
  // A blank line after the day's counts, and before the last tagged message.
  std::string text;
  for (std::size_t i = 0; i < statusLines_.size(); ++i) {
    if (i == 1 || (i > 1 && i + 1 == statusLines_.size())) text += "\r\n";
    text += statusLines_[i] + "\r\n";
  }
  SetWindowTextW(statusArea_, widen(text).c_str());
}

// The status on the window's own background, in a colour that reads on it.
LRESULT MainWindow::colourStatusArea(HDC dc) {
  const COLORREF background = GetSysColor(COLOR_APPWORKSPACE);
  const int light = (GetRValue(background) * 299 + GetGValue(background) * 587 + GetBValue(background) * 114) / 1000;
  SetTextColor(dc, light > 128 ? RGB(0, 0, 0) : RGB(255, 255, 255));
  SetBkColor(dc, background);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_APPWORKSPACE));
}

void MainWindow::showVersion() {
  const auto label = mainwindow::versionLabel(services_.state.texts(), services_.state.VersioneProgramma);
  SetWindowTextW(labels_[0], widen(label).c_str());
  layoutStatusBar();
}

// The user's choice becomes the Language setting ("1" Italian, "2" English), which every
// text looked up from now on follows.
void MainWindow::chooseLanguage(language::Language chosen) {
  const bool italian = chosen == language::Language::Italian;
  services_.state.settings.Language = chosen;
  const HMENU menu = GetMenu(window());
  CheckMenuItem(menu, menuId(MenuItem::Italian), MF_BYCOMMAND | (italian ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, menuId(MenuItem::English), MF_BYCOMMAND | (italian ? MF_UNCHECKED : MF_CHECKED));
  showLanguage();
  settings::writeLanguage(chosen, services_.store, services_.folder);
}

void MainWindow::openHelpItem(MenuItem item) {
  const auto& state = services_.state;
  switch (item) {
    case MenuItem::About:
      about_.show(window(), {mainwindow::withoutAccessKeys(state.text(language::Text::MenuAbout)),
                            state.text(language::Text::Version), state.VersioneProgramma,
                            state.text(language::Text::CopyrightNotice)});
      break;
    case MenuItem::OnlineUpdate:
      // Said before the filter ends: until the update is done, mail is not filtered.
      if (updaterPresent(services_.folder) && version::confirmUpdaterStart(services_.dialogs, state.texts()) &&
          startUpdater(services_.folder))
        end();
      break;
    case MenuItem::Support: openUrl(mainwindow::supportLink(services_.web.support)); break;
    case MenuItem::HomePage: openUrl(services_.web.homePage); break;
    case MenuItem::Guide: openUrl(mainwindow::guideAddress(services_.web.site, state.texts().language())); break;
    default: break;
  }
}

// A link the shell cannot open (no browser, no mail program) is not reported.
void MainWindow::openUrl(const std::string& url) {
  ShellExecuteW(nullptr, L"open", widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void MainWindow::onCommand(int id) {
  const auto item = static_cast<MenuItem>(id - kFirstMenuId);
  if (const auto* open = windowOpener(item)) {
    if (*open) (*open)();
    return;
  }
  switch (item) {
    case MenuItem::Exit: ShowWindow(window(), SW_HIDE); break;
    case MenuItem::OpenWindow: showWindow(); break;
    case MenuItem::EndProgram: askToEnd(); break;
    case MenuItem::Italian: chooseLanguage(language::Language::Italian); break;
    case MenuItem::English: chooseLanguage(language::Language::English); break;
    default: openHelpItem(item); break;
  }
}

void MainWindow::onMousePress(bool rightButton, WPARAM keys) {
  unsigned modifiers = 0;
  if (keys & MK_SHIFT) modifiers |= mainwindow::HiddenGesture::kShift;
  if (keys & MK_CONTROL) modifiers |= mainwindow::HiddenGesture::kCtrl;
  if (GetKeyState(VK_MENU) < 0) modifiers |= mainwindow::HiddenGesture::kAlt;
  if (gesture_.press(rightButton, modifiers)) panel_.open(window());
}

// Every way of closing the window goes through the one rule of what a close does.
void MainWindow::onCloseRequest(mainwindow::CloseReason reason) {
  switch (mainwindow::closeAction(reason)) {
    case mainwindow::CloseAction::HideAndCancel:
      ShowWindow(window(), SW_HIDE);
      return;
    case mainwindow::CloseAction::AskToEnd: {
      if (IsWindowVisible(window())) ShowWindow(window(), SW_HIDE);
      const auto answer = services_.dialogs.show(
          startup::textBox(services_.state, language::Text::ConfirmEnd, Buttons::YesNo, BoxIcon::Critical));
      if (answer != Answer::No) end();
      return;
    }
    case mainwindow::CloseAction::Proceed:
      end();
      return;
  }
}

void MainWindow::toggleVisible() {
  if (mainwindow::trayToggle(IsWindowVisible(window()) != FALSE, IsIconic(window()) != FALSE) ==
      mainwindow::TrayToggle::Hide) {
    ShowWindow(window(), SW_HIDE);
    return;
  }
  showWindow();
}

void MainWindow::showWindow() {
  ShowWindow(window(), IsIconic(window()) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(window());
}

// The tray icon's menu, as Windows' own tray programs show it: the window comes to the
// foreground first so the menu closes when the user clicks elsewhere, and a message
// after it lets the menu go away at once.
void MainWindow::showTrayMenu() {
  const HMENU menu = CreatePopupMenu();
  const auto& state = services_.state;
  for (const auto& entry : mainwindow::kTrayMenu) {
    if (entry.item == MenuItem::Separator) {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    AppendMenuW(menu, MF_STRING | (offered(entry.item) ? 0 : MF_GRAYED), menuId(entry.item),
                widen(state.text(entry.caption)).c_str());
  }
  SetMenuDefaultItem(menu, menuId(MenuItem::OpenWindow), FALSE);
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(window());
  const int chosen = static_cast<int>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y,
                                                     0, window(), nullptr));
  PostMessageW(window(), WM_NULL, 0, 0);
  DestroyMenu(menu);
  if (chosen != 0) onCommand(chosen);
}

// Exit from the tray ends the filter, after the user has read what that means for mail.
void MainWindow::askToEnd() {
  const auto answer = services_.dialogs.show(
      startup::textBox(services_.state, language::Text::ConfirmExit, Buttons::YesNo, BoxIcon::Exclamation));
  if (answer == Answer::Yes) end();
}

void MainWindow::setLamp(activity::Lamp lamp, activity::LampImage image) {
  const int index = lamp == activity::Lamp::Client ? 0 : 1;
  lampImages_[index] = image;
  InvalidateRect(lamps_[index], nullptr, TRUE);
}

bool MainWindow::translate(MSG& message) {
  if (panel_.translate(message)) return true;
  return about_.translate(message);
}

// The status bar and its labels and lamps.
void MainWindow::createStatusBar() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  statusBar_.open(window(), kStatusBarHeight);
  // Siblings clip one another, so a label never draws into a lamp's place.
  for (auto& label : labels_) {
    label = CreateWindowExW(WS_EX_STATICEDGE, L"STATIC", L"",
                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_CENTERIMAGE | SS_NOPREFIX, 0, 2, 0,
                            kStatusBarHeight - 4, statusBar_.window(), nullptr, instance, nullptr);
    SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_), FALSE);
  }
  for (auto& lamp : lamps_) {
    lamp = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_OWNERDRAW, 0,
                           (kStatusBarHeight - kLampSize) / 2, kLampSize, kLampSize, statusBar_.window(), nullptr,
                           instance, nullptr);
    SetWindowPos(lamp, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // The status in the window's empty area: a label the mouse passes through (no
  // SS_NOTIFY), so clicks on the background still reach the window.
  statusArea_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0, 0, 0,
                                window(), nullptr, instance, nullptr);
  SendMessageW(statusArea_, WM_SETFONT, reinterpret_cast<WPARAM>(statusFont_), FALSE);
  showVersion();
  showClock();
}

// Each label sized to its text, the next one 45 twips after it; the lamps at the right
// end, measured from the window's width.
void MainWindow::layoutStatusBar() {
  if (statusBar_.window() == nullptr) return;
  RECT client{}, outer{};
  GetClientRect(window(), &client);
  GetWindowRect(window(), &outer);
  MoveWindow(statusBar_.window(), 0, client.bottom - kStatusBarHeight, client.right, kStatusBarHeight, TRUE);
  if (statusArea_ != nullptr) {
    MoveWindow(statusArea_, 10, 10, std::max(0, static_cast<int>(client.right) - 20),
               std::max(0, static_cast<int>(client.bottom) - kStatusBarHeight - 20), TRUE);
  }

  std::array<int, 2> textWidths{};
  for (std::size_t i = 0; i < textWidths.size(); ++i) {
    textWidths[i] = textWidth(labels_[i], statusFont_, windowText(labels_[i])) + 6;  // the label's edge and margin
  }
  const auto layout = mainwindow::statusBarLayout(outer.right - outer.left, textWidths);
  for (std::size_t i = 0; i < textWidths.size(); ++i) {
    placeChild(labels_[i], {layout.labelLeft[i], 2, layout.labelLeft[i] + layout.labelWidth[i], kStatusBarHeight - 2});
  }
  const int top = (kStatusBarHeight - kLampSize) / 2;
  placeChild(lamps_[0], {layout.clientLampLeft, top, layout.clientLampLeft + kLampSize, top + kLampSize});
  placeChild(lamps_[1], {layout.serverLampLeft, top, layout.serverLampLeft + kLampSize, top + kLampSize});
}

// A child moved only when its place changed, and then drawn again whole (the clock's
// label is laid out every second).
void MainWindow::placeChild(HWND child, RECT place) {
  RECT now{};
  GetWindowRect(child, &now);
  MapWindowPoints(nullptr, statusBar_.window(), reinterpret_cast<POINT*>(&now), 2);
  if (EqualRect(&now, &place)) return;
  MoveWindow(child, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
  RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void MainWindow::showClock() {
  SetWindowTextW(labels_[1], widen(nowLabel()).c_str());
  layoutStatusBar();
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTaskbarCreated && tray_.shown()) {  // a new taskbar has no icons yet
    tray_.remove();
    tray_.add(window(), smallIcon_, trayTip_);
    return 0;
  }
  switch (message) {
    case kTrayCallback:
      // The left double-click shows or hides the window; the right button opens the menu.
      if (static_cast<UINT>(lParam) == WM_LBUTTONDBLCLK) toggleVisible();
      if (static_cast<UINT>(lParam) == WM_RBUTTONUP) showTrayMenu();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == 0 && lParam == 0) onCommand(LOWORD(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses comes as a double-click: it is a
    // press all the same, or clicks at a person's speed would never make five.
    case WM_LBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
      onMousePress(message == WM_RBUTTONDOWN || message == WM_RBUTTONDBLCLK, wParam);
      return 0;
    case WM_SIZE:
      layoutStatusBar();
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lParam) == statusArea_) return colourStatusArea(reinterpret_cast<HDC>(wParam));
      break;
    case WM_TIMER:
      if (wParam == kClockTimer) {
        showClock();
        showStatus();
      }
      return 0;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) {  // the close button or the window menu
        onCloseRequest(mainwindow::CloseReason::UserCommand);
        return 0;
      }
      break;
    case WM_CLOSE:  // not from the window's own close command: the task manager's
      onCloseRequest(mainwindow::CloseReason::TaskManager);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) onCloseRequest(mainwindow::CloseReason::SessionEnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return defaultHandling(message, wParam, lParam);
}

void MainWindow::StatusBar::open(HWND parent, int height) {
  create(kStatusBarClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, height, parent);
}

LRESULT MainWindow::StatusBar::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    const int index = item->hwndItem == owner_.lamps_[0] ? 0 : 1;
    FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
    drawLamp(item->hDC, item->rcItem, owner_.lampImages_[index]);
    return TRUE;
  }
  return defaultHandling(message, wParam, lParam);
}

}  // namespace vorna::win32
