#pragma once
// What the main window shows and decides, without the window: the menu captions by
// entry, the status-bar texts and layout, the hidden gesture that opens the control
// panel, what a close request does, and the addresses of the Help menu.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "language/texts.h"

namespace vorna::mainwindow {

enum class MenuItem {
  File, Exit, Options, Accounts, SafeAddresses, LanguageMenu, Italian, English,
  Help, About, OnlineUpdate, Support, HomePage, Guide,
  RecentMessages,                     // after the menu bar's first items, so they keep their command ids
  OpenWindow, EndProgram, Separator,  // the tray menu's own
  Blocklists,                         // last, so the other items keep their command ids
};

struct MenuCaption {
  MenuItem item;
  language::Text caption;
};

// Each menu item and its caption.
inline constexpr MenuCaption kMenuCaptions[] = {
    {MenuItem::File, language::Text::MenuFile},
    {MenuItem::Exit, language::Text::MenuExit},
    {MenuItem::Options, language::Text::MenuOptions},
    {MenuItem::Accounts, language::Text::MenuAccounts},
    {MenuItem::SafeAddresses, language::Text::SafeAddresses},
    {MenuItem::Blocklists, language::Text::Blocklists},
    {MenuItem::LanguageMenu, language::Text::MenuLanguage},
    {MenuItem::Italian, language::Text::MenuItalian},
    {MenuItem::English, language::Text::MenuEnglish},
    {MenuItem::Help, language::Text::MenuHelp},
    {MenuItem::About, language::Text::MenuAbout},
    {MenuItem::OnlineUpdate, language::Text::MenuOnlineUpdate},
    {MenuItem::Support, language::Text::MenuSupport},
    {MenuItem::HomePage, language::Text::MenuHomePage},
    {MenuItem::Guide, language::Text::MenuGuide},
    {MenuItem::RecentMessages, language::Text::MenuRecentMessages},
};

// The tray icon's right-click menu, top to bottom: one line per item, so a window added
// later is one line more. Its first item is the default one (what a double-click does).
inline constexpr MenuCaption kTrayMenu[] = {
    {MenuItem::OpenWindow, language::Text::TrayOpen},
    {MenuItem::Separator, language::Text::TrayOpen},
    {MenuItem::RecentMessages, language::Text::MenuRecentMessages},
    {MenuItem::Accounts, language::Text::MenuAccounts},
    {MenuItem::SafeAddresses, language::Text::SafeAddresses},
    {MenuItem::Blocklists, language::Text::Blocklists},
    {MenuItem::Separator, language::Text::TrayOpen},
    {MenuItem::EndProgram, language::Text::TrayExit},
};

// A double-click on the tray icon: a window in sight is hidden, a hidden one shown, and a
// minimized one restored (it is visible, but out of sight).
enum class TrayToggle { Hide, Show, Restore };
constexpr TrayToggle trayToggle(bool visible, bool minimized) {
  if (minimized) return TrayToggle::Restore;
  return visible ? TrayToggle::Hide : TrayToggle::Show;
}

// Layout measures are in twips, 15 to the pixel at 96 dots per inch.
inline constexpr int kTwipsPerPixel = 15;
inline constexpr int kStatusLabelGap = 45;     // between the status-bar labels
inline constexpr int kServerLampFromRight = 525;
inline constexpr int kClientLampFromRight = 885;
inline constexpr unsigned kClockInterval = 1000;   // the status bar's clock, ms
inline constexpr unsigned kAboutLifetime = 5000;   // the About window closes itself, ms

// " Version: 1.0.0 ": the version panel in the current language.
std::string versionLabel(const language::Texts& texts, std::string_view version);

// The date-and-time panel: " " + "dddd, dd mmmm yyyy" (as the user's locale writes the
// names) + " - hh:nn:ss" + " ".
std::string dateTimeLabel(std::string_view localeDate, int hour, int minute, int second);

// The left edge of a status-bar label after one at `left` that is `width` wide.
constexpr int nextLabelLeft(int left, int width) { return left + width + kStatusLabelGap; }

// The status bar in pixels: the labels from the left, each as wide as its text, the
// lamps measured from the window's right edge. A label never reaches under the lamps:
// in a narrow window it is cut short (to nothing at last), so the lamps are always
// drawn whole and come back whole when the window is widened.
struct StatusBarLayout {
  std::array<int, 2> labelLeft{}, labelWidth{};  // version, date and time
  int clientLampLeft = 0, serverLampLeft = 0;
};
inline constexpr int kFirstLabelLeft = 2;  // pixels
inline constexpr int kLabelToLampGap = 3;  // pixels between a label and the lamps
StatusBarLayout statusBarLayout(int windowWidth, std::array<int, 2> textWidths);

// Five right-clicks with exactly Shift held, without a plain click between them, open
// the control panel.
class HiddenGesture {
 public:
  enum Modifier : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };
  // A mouse press on the window's background; true when the panel is to open.
  bool press(bool rightButton, unsigned modifiers);

 private:
  std::int16_t count_ = 0;
};

enum class CloseReason { UserCommand, TaskManager, SessionEnd, Other };
enum class CloseAction { HideAndCancel, AskToEnd, Proceed };

// What a close request of the main window does.
constexpr CloseAction closeAction(CloseReason reason) {
  switch (reason) {
    case CloseReason::UserCommand: return CloseAction::HideAndCancel;
    case CloseReason::TaskManager: return CloseAction::AskToEnd;
    default: return CloseAction::Proceed;
  }
}

// A menu caption as a title: without its "&" marks ("&About VORNA" -> "About VORNA").
std::string withoutAccessKeys(std::string_view caption);

// The Help menu's addresses: the guide is ".htm" in Italian, ".html" otherwise.
std::string guideAddress(std::string_view webSite, language::Language language);
std::string supportLink(std::string_view supportAddress);

}  // namespace vorna::mainwindow
