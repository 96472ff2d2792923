// The engine's error boxes as real Windows message boxes: posted from the engine's thread,
// shown on the UI thread one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fs/file_system.h"
#include "settings/error_report.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "win32/message_box_dialogs.h"
#include "win32/posted_dialogs.h"
#include "win32/ui_dispatcher.h"
#include "common/win32/wide_text.h"

namespace vorna::testing {
namespace {

using namespace std::chrono_literals;

// The message boxes titled VORNA this process shows now.
std::vector<HWND> openBoxes() {
  std::vector<HWND> boxes;
  EnumWindows(
      [](HWND window, LPARAM found) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        wchar_t className[32] = {}, title[32] = {};
        GetClassNameW(window, className, 32);
        GetWindowTextW(window, title, 32);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && std::wstring(className) == L"#32770" &&
            std::wstring(title) == L"VORNA" && GetDlgItem(window, 0xFFFF) != nullptr) {
          reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&boxes));
  return boxes;
}

// Runs the UI thread's messages (the boxes' modal loops run inside) until done.
bool pumpUntil(const std::atomic<bool>& done) {
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (!done) {
    if (std::chrono::steady_clock::now() > until) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  return true;
}

std::string textOf(HWND box) {
  wchar_t shown[4096] = {};
  GetDlgItemTextW(box, 0xFFFF, shown, 4096);  // the message text's static control
  return win32::narrow(shown);
}

// What another thread sees of the boxes: it waits for one, watches for a while how many
// are open, reads the one and presses its OK.
struct Watcher {
  std::atomic<bool> done{false};
  std::size_t mostOpen = 0;
  std::string text;

  void watchOne() {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (openBoxes().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    for (int i = 0; i < 25; ++i) {  // half a second for any box behind it to open too
      const auto boxes = openBoxes();
      mostOpen = std::max(mostOpen, boxes.size());
      if (text.empty() && !boxes.empty()) text = textOf(boxes.front());
      std::this_thread::sleep_for(20ms);
    }
    for (HWND box : openBoxes()) PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    while (!openBoxes().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    done = true;
  }
};

// A provider failing at every poll: fifty errors while the first box waits give one box,
// not fifty nested in each other's modal loops; all fifty are in VORNA.LOG, and the next
// box says how many only went there.
TEST(ErrorBoxes, FiftyErrorsGiveOneBoxAtATime) {
  TempFolder folder;
  fs::StdFileSystem files;
  FixedClock clock{{2026, 3, 7, 9, 5, 2, 6}};
  win32::UiDispatcher ui;
  win32::MessageBoxDialogs boxes;
  win32::PostedDialogs engineDialogs(ui, boxes);
  settings::ErrorReporter errors(files, clock, engineDialogs, folder.programFolder());

  Watcher first;
  std::thread watching([&] { first.watchOne(); });
  std::thread engine([&] {
    for (int i = 1; i <= 50; ++i) errors.report({0, "certificate expired"}, "WSKP_Error poll " + std::to_string(i));
  });
  const bool ended = pumpUntil(first.done);
  engine.join();
  watching.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(first.mostOpen, 1u) << "boxes open at once; the first said: " << first.text;
  EXPECT_NE(first.text.find("poll 1"), std::string::npos) << first.text;

  Watcher next;
  std::thread watchingNext([&] { next.watchOne(); });
  std::thread later([&] { errors.report({0, "certificate expired"}, "WSKP_Error poll 51"); });
  const bool nextEnded = pumpUntil(next.done);
  later.join();
  watchingNext.join();
  ASSERT_TRUE(nextEnded);
  EXPECT_EQ(next.mostOpen, 1u);
  EXPECT_NE(next.text.find("poll 51"), std::string::npos) << next.text;
  EXPECT_NE(next.text.find("49 more errors were written to VORNA.LOG while the previous box was open."), std::string::npos)
      << next.text;

  const auto log = folder.read("VORNA.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 51);
}

}  // namespace
}  // namespace vorna::testing
