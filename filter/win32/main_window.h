#pragma once
// The main window, the filter's one permanent window: hidden at start, topmost, with
// the icon in the notification area, the status bar (version, date and time, two lamps),
// the menus, the hidden gesture to the control panel, and the close rules that keep the
// filter running until it is ended on purpose.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "activity/lamps.h"
#include "clock/clock.h"
#include "mainwindow/filter_status.h"
#include "mainwindow/main_window_model.h"
#include "ports/dialogs.h"
#include "profile/profile_store.h"
#include "common/win32/window.h"
#include "startup/program_state.h"
#include "win32/about_window.h"
#include "win32/control_panel.h"
#include "win32/tray_icon.h"

namespace vorna::win32 {

// The vendor's addresses; build options.
struct WebAddresses {
  std::string homePage;
  std::string site;     // the guide is under site + "/guida/"
  std::string support;  // e-mail address
};

struct MainWindowServices {
  startup::ProgramState& state;
  profile::ProfileStore& store;
  settings::ProgramFolder folder;
  Dialogs& dialogs;
  WebAddresses web;
  ControlPanel::Hooks panel;
  // The account, safe-address and blocklist windows; their menu items stay grayed while unset.
  std::function<void()> openAccountWindow;
  std::function<void()> openSafeAddressWindow;
  std::function<void()> openBlocklistWindow;
  // The recent messages (the Options menu; a tray menu offers the same call).
  std::function<void()> openRecentMessages;
  std::function<void()> beforeEnd;  // stops the engine
};

class MainWindow final : public Window {
 public:
  explicit MainWindow(MainWindowServices services);
  ~MainWindow() override;

  // Loading, up to the listeners: topmost, title, icon, status bar, language. The
  // window stays hidden.
  void load();
  // Ends the program: the icon goes, the window closes, the message loop ends.
  void end();

  void setLamp(activity::Lamp lamp, activity::LampImage image);
  // What the engine reported; the tray tip and the window's empty area follow it.
  mainwindow::FilterStatus& status() { return status_; }
  void showStatus();
  ControlPanel& controlPanel() { return panel_; }
  // The dialog keys of the program's modeless windows, inside the message loop.
  bool translate(MSG& message);

 private:
  // The status bar's own window: it draws the lamps the main window holds.
  class StatusBar final : public Window {
   public:
    explicit StatusBar(const MainWindow& owner) : owner_(owner) {}
    void open(HWND parent, int height);

   private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    const MainWindow& owner_;
  };

  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

  void buildMenus();
  // The service that opens the tool window of a menu item (in either menu); none for an
  // item that opens no tool window.
  const std::function<void()>* windowOpener(mainwindow::MenuItem item) const;
  // An item whose tool window this program has no service for stays grayed.
  bool offered(mainwindow::MenuItem item) const;
  void showLanguage();
  void chooseLanguage(language::Language language);
  void openHelpItem(mainwindow::MenuItem item);
  void onCommand(int id);
  void onMousePress(bool rightButton, WPARAM keys);
  void onCloseRequest(mainwindow::CloseReason reason);
  void toggleVisible();
  void showWindow();
  void showTrayMenu();
  void askToEnd();
  LRESULT colourStatusArea(HDC dc);
  clock::LocalTime now() const { return clock_->localNow(); }
  void createStatusBar();
  void showVersion();
  void layoutStatusBar();
  void placeChild(HWND child, RECT place);
  void showClock();
  void openUrl(const std::string& url);

  MainWindowServices services_;
  StatusBar statusBar_{*this};
  HWND labels_[2] = {};  // version, date and time
  HWND statusArea_ = nullptr;
  HWND lamps_[2] = {};   // client, server
  activity::LampImage lampImages_[2] = {activity::LampImage::Idle, activity::LampImage::Idle};
  HFONT statusFont_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  struct MenuPlace {
    HMENU parent;
    UINT position;
  };
  std::map<mainwindow::MenuItem, MenuPlace> menuPlaces_;
  mainwindow::HiddenGesture gesture_;
  mainwindow::FilterStatus status_;
  std::unique_ptr<clock::Clock> clock_ = clock::makeSystemClock();
  std::vector<std::string> statusLines_;  // as drawn
  std::wstring trayTip_;                  // as shown
  TrayIcon tray_;
  AboutWindow about_;
  ControlPanel panel_;
  bool ending_ = false;
};

}  // namespace vorna::win32
