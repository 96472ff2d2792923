// Drives VORNA.exe's windows from outside, as a person (or the shell, or the task
// manager) would, and reads back what they show. Each command prints what it found.
//   box <title> <ok|yes|no> <seconds>   wait for a message box, print its text, press a button
//   wait <window> <seconds>             wait until the window exists
//   gone <window> <seconds>             wait until it no longer exists
//   visible <window>                    print 1 or 0
//   tray-dblclick                       double-click the icon in the notification area
//   keys <window> <key>...              type keys into the window: a letter, "alt+<letter>",
//                                       "tab", "enter", "escape", "down", "up", "space"
//   labels                              print the status-bar labels and their left edges
//   where                               print two points of the main window in desktop
//                                       coordinates: its gray background and its first menu
//   close                               the task manager's close request
//   close-button                        the window's own close command
//   end-session                         the end of the Windows session
//   tab                                 Ctrl+Tab in the control panel
//   front <window>                      bring the window to the front, as a click on it
//                                       would; fails when it does not get there
//   grid <window> <control id>          print a list view's rows, cells separated by " | "
//   columns <window> <control id>       print a list view's column titles and widths
//   point <window> <control id>         print the middle of a control in desktop coordinates,
//                                       for a click through the X server
//   row-point <window> <control id> <row>  the middle of a list view's row (from 0), the same way
//   header-point <window> <control id> <column>  the middle of a list view's column title
//   text <window> <control id>          print a control's text
//   enabled <window> <control id>       print 1 or 0
//   checked <window> <control id>       print 1 or 0 (a check box)
//   list <window> <control id>          print a list box's lines and, last, "selected <n>"
//   tray-point                          print the icon's middle in the notification area
//   status                              print the text of the main window's status area
//   lamps                               print the lamps' left edges and the status bar's width
//   rect <window>                       print the window's left, top, right and bottom
//   iconic <window>                     print 1 when minimized, else 0
//   appwindow <window>                  print 1 when the window asks for a taskbar button
//   taskbar                             print the taskbar's buttons: middle x y and [text]
// <window> is "main", "menu" (an open popup menu), or the title of a dialog ("Control
// Panel", "VORNA", ...). A control id is looked for among the window's children, then in
// the pages shown inside it (a setup program's wizard).
// With UI_DESKTOP set, the driver works in that desktop (Wine's "explorer /desktop=").
#include <windows.h>
#include <commctrl.h>

#include <fcntl.h>
#include <io.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/win32/wide_text.h"
#include "win32/window_messages.h"

using vorna::win32::narrow;
using vorna::win32::widen;

namespace {

void print(const std::wstring& text) {
  const auto utf8 = narrow(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

struct Search {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK matchDialog(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  wchar_t className[64] = {};
  wchar_t title[256] = {};
  GetClassNameW(window, className, 64);
  GetWindowTextW(window, title, 256);
  // A setup program's wizard adds its pages' subcaptions, blank ones too, to its title.
  std::wstring shown = title;
  while (!shown.empty() && shown.back() == L' ') shown.pop_back();
  if (std::wstring(className) == L"#32770" && search->title == shown && IsWindow(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK matchOpenMenu(HWND window, LPARAM context) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (std::wstring(className) != L"#32768" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(context) = window;
  return FALSE;
}

HWND findWindow(const std::string& name) {
  if (name == "main") return FindWindowW(vorna::win32::kMainWindowClass, nullptr);
  if (name == "menu") {
    HWND menu = nullptr;
    EnumWindows(matchOpenMenu, reinterpret_cast<LPARAM>(&menu));
    return menu;
  }
  Search search{widen(name)};
  EnumWindows(matchDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool waitFor(const std::function<bool()>& done, int seconds) {
  const DWORD deadline = GetTickCount() + static_cast<DWORD>(seconds * 1000);
  while (!done()) {
    if (GetTickCount() > deadline) return false;
    Sleep(100);
  }
  return true;
}

HWND requireWindow(const std::string& name) {
  const HWND window = findWindow(name);
  if (window == nullptr) {
    std::fprintf(stderr, "no window %s\n", name.c_str());
    std::exit(1);
  }
  return window;
}

int boxCommand(const std::string& title, const std::string& button, int seconds) {
  // A message box is a visible dialog; the control panel and the About window are not boxes.
  HWND box = nullptr;
  waitFor([&] { return (box = findWindow(title)) != nullptr && IsWindowVisible(box) &&
                       GetDlgItem(box, 0xFFFF) != nullptr; },
          seconds);
  if (box == nullptr || GetDlgItem(box, 0xFFFF) == nullptr) {
    std::fprintf(stderr, "no message box titled %s\n", title.c_str());
    return 1;
  }
  wchar_t text[4096] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 4096);  // the message text's static control
  const auto utf8 = narrow(text);
  std::fwrite(utf8.data(), 1, utf8.size(), stdout);
  std::fflush(stdout);
  const int id = button == "yes" ? IDYES : button == "no" ? IDNO : IDOK;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  return 0;
}

void mouseAt(int x, int y, DWORD down, DWORD up, int clicks) {
  SetCursorPos(x, y);
  Sleep(50);
  for (int i = 0; i < clicks; ++i) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = down;
    input[1].mi.dwFlags = up;
    SendInput(2, input, sizeof(INPUT));
    Sleep(60);
  }
}

// The icon sits at the right end of the taskbar of Wine's desktop.
int trayDoubleClick() {
  const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar == nullptr) {
    std::fprintf(stderr, "no taskbar\n");
    return 1;
  }
  RECT area{};
  GetWindowRect(taskbar, &area);
  mouseAt(area.right - 11, (area.top + area.bottom) / 2, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 2);
  return 0;
}

int trayPoint() {
  const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar == nullptr) return std::fprintf(stderr, "no taskbar\n"), 1;
  RECT area{};
  GetWindowRect(taskbar, &area);
  std::printf("%ld %ld\n", area.right - 11, (area.top + area.bottom) / 2);
  return 0;
}

// Wine's taskbar buttons draw the caption of the window whose handle is their id.
BOOL CALLBACK printTaskbarButton(HWND child, LPARAM) {
  wchar_t text[256] = {};
  const auto shown = reinterpret_cast<HWND>(GetWindowLongPtrW(child, GWLP_ID));
  if (!IsWindowVisible(child) || shown == nullptr || !IsWindow(shown) || GetWindowTextW(shown, text, 256) == 0) {
    return TRUE;
  }
  RECT area{};
  GetWindowRect(child, &area);
  print(std::to_wstring((area.left + area.right) / 2) + L" " + std::to_wstring((area.top + area.bottom) / 2) + L" [" +
        text + L"]");
  return TRUE;
}

int taskbarButtons() {
  const HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (taskbar == nullptr) return std::fprintf(stderr, "no taskbar\n"), 1;
  EnumChildWindows(taskbar, printTaskbarButton, 0);
  return 0;
}

// The main window's own label (its direct child): the status at a glance.
int statusText(HWND main) {
  for (HWND child = GetWindow(main, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    wchar_t className[64] = {};
    GetClassNameW(child, className, 64);
    if (_wcsicmp(className, L"Static") != 0) continue;
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), static_cast<int>(text.size()))));
    print(text);
    return 0;
  }
  return std::fprintf(stderr, "no status area\n"), 1;
}

// The status bar's owner-drawn children are the lamps.
BOOL CALLBACK printLamp(HWND child, LPARAM) {
  if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_OWNERDRAW) return TRUE;
  RECT area{};
  GetWindowRect(child, &area);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&area), 2);
  std::printf("%ld %d\n", area.left, IsWindowVisible(child) ? 1 : 0);
  return TRUE;
}

int lamps(HWND main) {
  RECT outer{};
  GetWindowRect(main, &outer);
  std::printf("width %ld\n", outer.right - outer.left);
  EnumChildWindows(main, printLamp, 0);
  return 0;
}

void key(WORD code, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = code;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
  Sleep(30);
}

// Menus are reached as a person reaches them: Alt and the underlined letters.
// Keys go to the window in front. On a busy machine the switch can take longer than a
// moment, and keys typed before it lands go to the window that had the focus.
void bringToFront(HWND window) {
  SetForegroundWindow(window);
  for (int i = 0; i < 50 && GetForegroundWindow() != window; ++i) Sleep(100);
  Sleep(200);
}

int typeKeys(HWND window, int count, char** keys) {
  bringToFront(window);
  for (int i = 0; i < count; ++i) {
    std::string name = keys[i];
    const bool alt = name.rfind("alt+", 0) == 0;
    if (alt) name = name.substr(4);
    const WORD code = name == "tab"      ? VK_TAB
                      : name == "enter"  ? VK_RETURN
                      : name == "escape" ? VK_ESCAPE
                      : name == "down"   ? VK_DOWN
                      : name == "space"  ? VK_SPACE
                      : name == "up"     ? VK_UP
                                         : static_cast<WORD>(std::toupper(name[0]));
    if (alt) key(VK_MENU, false);
    key(code, false);
    key(code, true);
    if (alt) key(VK_MENU, true);
    Sleep(150);
  }
  return 0;
}

BOOL CALLBACK printLabel(HWND child, LPARAM) {
  wchar_t className[64] = {};
  GetClassNameW(child, className, 64);
  if (std::wstring(className) != L"Static" && std::wstring(className) != L"STATIC") return TRUE;
  wchar_t text[256] = {};
  if (GetWindowTextW(child, text, 256) == 0) return TRUE;
  RECT area{};
  GetWindowRect(child, &area);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&area), 2);
  print(std::to_wstring(area.left) + L" " + std::to_wstring(area.right - area.left) + L" [" + text + L"]");
  return TRUE;
}

int labels(HWND main) {
  const HWND bar = FindWindowExW(main, nullptr, vorna::win32::kStatusBarClass, nullptr);
  if (bar == nullptr) return 1;
  EnumChildWindows(bar, printLabel, 0);
  return 0;
}

// Where a person would click: the gray background near the top left corner of the
// client area, and the first item of the menu bar, just above the client area (a menu
// belongs to its process: its item rectangles cannot be asked for from here).
int where(HWND main) {
  POINT background{40, 40};
  POINT menu{12, -GetSystemMetrics(SM_CYMENU) / 2};
  ClientToScreen(main, &background);
  ClientToScreen(main, &menu);
  std::printf("%ld %ld %ld %ld\n", background.x, background.y, menu.x, menu.y);
  return 0;
}

// List views and their headers fill only memory of their own process: a buffer there,
// written before a message and read back after it.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND control, std::size_t size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(control, &processId);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process_ != nullptr) {
      data_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    }
  }
  ~RemoteBuffer() {
    if (data_ != nullptr) VirtualFreeEx(process_, data_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;

  explicit operator bool() const { return data_ != nullptr; }
  char* at(std::size_t offset) const { return data_ + offset; }  // an address in the other process
  LPARAM param() const { return reinterpret_cast<LPARAM>(data_); }
  void write(const void* from, std::size_t size) const { WriteProcessMemory(process_, data_, from, size, nullptr); }
  void read(std::size_t offset, void* to, std::size_t size) const {
    ReadProcessMemory(process_, data_ + offset, to, size, nullptr);
  }

 private:
  HANDLE process_ = nullptr;
  char* data_ = nullptr;
};

// Reads list view cells through a buffer in the owning process.
int grid(HWND dialog, int controlId) {
  const HWND view = GetDlgItem(dialog, controlId);
  constexpr int kText = 512;
  const RemoteBuffer remote(view, sizeof(LVITEMW) + kText * sizeof(wchar_t));
  if (!remote) return 1;
  const HWND header = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0));
  const int columns = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  const int rows = static_cast<int>(SendMessageW(view, LVM_GETITEMCOUNT, 0, 0));
  for (int r = 0; r < rows; ++r) {
    std::wstring line;
    for (int c = 0; c < columns; ++c) {
      LVITEMW item{};
      item.iSubItem = c;
      item.cchTextMax = kText;
      item.pszText = reinterpret_cast<wchar_t*>(remote.at(sizeof(LVITEMW)));
      remote.write(&item, sizeof item);
      SendMessageW(view, LVM_GETITEMTEXTW, r, remote.param());
      wchar_t text[kText] = {};
      remote.read(sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t));
      line += (c ? L" | " : L"") + std::wstring(text);
    }
    print(line);
  }
  return 0;
}

// The column titles and widths of a list view, through a buffer in the owning process.
int columns(HWND dialog, int controlId) {
  const HWND view = GetDlgItem(dialog, controlId);
  constexpr int kText = 256;
  const RemoteBuffer remote(view, sizeof(LVCOLUMNW) + kText * sizeof(wchar_t));
  if (!remote) return 1;
  const HWND header = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0));
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  for (int c = 0; c < count; ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cchTextMax = kText;
    column.pszText = reinterpret_cast<wchar_t*>(remote.at(sizeof(LVCOLUMNW)));
    remote.write(&column, sizeof column);
    SendMessageW(view, LVM_GETCOLUMNW, c, remote.param());
    remote.read(0, &column, sizeof column);
    wchar_t text[kText] = {};
    remote.read(sizeof(LVCOLUMNW), text, sizeof text - sizeof(wchar_t));
    print(std::wstring(text) + L" | " + std::to_wstring(column.cx));
  }
  return 0;
}

struct ControlSearch {
  int id;
  HWND found = nullptr;
};

BOOL CALLBACK matchControl(HWND child, LPARAM context) {
  auto* search = reinterpret_cast<ControlSearch*>(context);
  if (GetDlgCtrlID(child) != search->id) return TRUE;
  search->found = child;
  return FALSE;
}

// A control of the window, or of a page shown inside it (a setup program's wizard).
HWND requireControl(const std::string& window, int controlId) {
  const HWND parent = requireWindow(window);
  HWND control = GetDlgItem(parent, controlId);
  if (control == nullptr) {
    ControlSearch search{controlId};
    EnumChildWindows(parent, matchControl, reinterpret_cast<LPARAM>(&search));
    control = search.found;
  }
  if (control == nullptr) {
    std::fprintf(stderr, "no control %d in %s\n", controlId, window.c_str());
    std::exit(1);
  }
  return control;
}

int point(HWND control) {
  RECT area{};
  GetWindowRect(control, &area);
  std::printf("%ld %ld\n", (area.left + area.right) / 2, (area.top + area.bottom) / 2);
  return 0;
}

// Prints the middle of a rectangle given in the window's client coordinates, on the screen.
int printMiddleOnScreen(HWND window, const RECT& area) {
  POINT middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ClientToScreen(window, &middle);
  std::printf("%ld %ld\n", middle.x, middle.y);
  return 0;
}

// The row's rectangle lives in the owning process: asked for through a buffer there.
int rowPoint(HWND view, int row) {
  RECT area{LVIR_LABEL, 0, 0, 0};
  const RemoteBuffer remote(view, sizeof area);
  if (!remote) return 1;
  remote.write(&area, sizeof area);
  if (SendMessageW(view, LVM_GETITEMRECT, row, remote.param()) == 0) return 1;
  remote.read(0, &area, sizeof area);
  return printMiddleOnScreen(view, area);
}

// The middle of a column's title in a list view's header, on the screen.
int headerPoint(HWND view, int column) {
  const HWND header = reinterpret_cast<HWND>(SendMessageW(view, LVM_GETHEADER, 0, 0));
  RECT area{};
  const RemoteBuffer remote(header, sizeof area);
  if (!remote) return 1;
  if (SendMessageW(header, HDM_GETITEMRECT, column, remote.param()) == 0) return 1;
  remote.read(0, &area, sizeof area);
  return printMiddleOnScreen(header, area);
}

// WM_GETTEXT travels to the owning process (GetWindowText of another process's control
// does not).
int controlText(HWND control) {
  wchar_t text[4096] = {};
  SendMessageW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
  print(text);
  return 0;
}

// List box texts cross the process boundary by themselves: the system carries
// LB_GETTEXT's buffer over.
int listBox(HWND dialog, int controlId) {
  const HWND list = GetDlgItem(dialog, controlId);
  if (list == nullptr) return 1;
  const int lines = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < lines; ++i) {
    std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    print(text.c_str());
  }
  std::printf("selected %d\n", static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ui_driver <command> ...\n");
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // lines end with LF alone, for the shell
  if (const char* desktop = std::getenv("UI_DESKTOP")) {
    // The desktop exists once the program in it has started.
    HDESK handle = nullptr;
    waitFor([&] { return (handle = OpenDesktopW(widen(desktop).c_str(), 0, FALSE, GENERIC_ALL)) != nullptr; }, 30);
    SetThreadDesktop(handle);
  }
  const std::string command = argv[1];
  const auto arg = [&](int i) { return std::string(i < argc ? argv[i] : ""); };
  if (command == "box" && argc == 5) return boxCommand(arg(2), arg(3), std::atoi(argv[4]));
  if (command == "wait") return waitFor([&] { return findWindow(arg(2)) != nullptr; }, std::atoi(argv[3])) ? 0 : 1;
  if (command == "gone") return waitFor([&] { return findWindow(arg(2)) == nullptr; }, std::atoi(argv[3])) ? 0 : 1;
  if (command == "visible") {
    const HWND window = findWindow(arg(2));
    std::printf("%d\n", window != nullptr && IsWindowVisible(window) ? 1 : 0);
    return 0;
  }
  if (command == "tray-dblclick") return trayDoubleClick();
  if (command == "keys") return typeKeys(requireWindow(arg(2)), argc - 3, argv + 3);
  if (command == "labels") return labels(requireWindow("main"));
  if (command == "where") return where(requireWindow("main"));
  if (command == "close") return PostMessageW(requireWindow("main"), WM_CLOSE, 0, 0) ? 0 : 1;
  if (command == "end-session") {
    const HWND main = requireWindow("main");
    if (!SendMessageW(main, WM_QUERYENDSESSION, 0, 0)) return 1;
    return PostMessageW(main, WM_ENDSESSION, TRUE, 0) ? 0 : 1;
  }
  if (command == "close-button") return PostMessageW(requireWindow("main"), WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
  if (command == "tab") {
    bringToFront(requireWindow("Control Panel"));
    key(VK_CONTROL, false);
    key(VK_TAB, false);
    key(VK_TAB, true);
    key(VK_CONTROL, true);
    return 0;
  }
  if (command == "front") {
    const HWND window = requireWindow(arg(2));
    bringToFront(window);
    return GetForegroundWindow() == window ? 0 : 1;
  }
  if (command == "grid") return grid(requireWindow(arg(2)), std::atoi(argv[3]));
  if (command == "columns") return columns(requireWindow(arg(2)), std::atoi(argv[3]));
  if (command == "point") return point(requireControl(arg(2), std::atoi(argv[3])));
  if (command == "row-point") return rowPoint(requireControl(arg(2), std::atoi(argv[3])), std::atoi(argv[4]));
  if (command == "header-point") return headerPoint(requireControl(arg(2), std::atoi(argv[3])), std::atoi(argv[4]));
  if (command == "text") return controlText(requireControl(arg(2), std::atoi(argv[3])));
  if (command == "enabled") {
    std::printf("%d\n", IsWindowEnabled(requireControl(arg(2), std::atoi(argv[3]))) ? 1 : 0);
    return 0;
  }
  if (command == "list") return listBox(requireWindow(arg(2)), std::atoi(argv[3]));
  if (command == "checked") {
    const auto state = SendMessageW(requireControl(arg(2), std::atoi(argv[3])), BM_GETCHECK, 0, 0);
    std::printf("%d\n", state == BST_CHECKED ? 1 : 0);
    return 0;
  }
  if (command == "tray-point") return trayPoint();
  if (command == "taskbar") return taskbarButtons();
  if (command == "status") return statusText(requireWindow("main"));
  if (command == "lamps") return lamps(requireWindow("main"));
  if (command == "rect") {
    RECT area{};
    GetWindowRect(requireWindow(arg(2)), &area);
    std::printf("%ld %ld %ld %ld\n", area.left, area.top, area.right, area.bottom);
    return 0;
  }
  if (command == "iconic") return std::printf("%d\n", IsIconic(requireWindow(arg(2))) ? 1 : 0), 0;
  if (command == "appwindow") {
    return std::printf("%d\n", (GetWindowLongW(requireWindow(arg(2)), GWL_EXSTYLE) & WS_EX_APPWINDOW) ? 1 : 0), 0;
  }
  std::fprintf(stderr, "unknown command %s\n", command.c_str());
  return 2;
}
