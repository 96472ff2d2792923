/*
 * Checks the input box behind MessageBoxDialogs::ask by answering it from a second thread. While
 * ask blocks the test thread, InputBoxPerson finds the dialog by its title, reads its prompt,
 * fills the answer field and posts a click on the chosen button.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <thread>

#include "win32/message_box_dialogs.h"
#include "win32/resource_ids.h"

namespace vorna::testing {
namespace {

// Plays the person at the input box: waits for it, reads its prompt, types, presses.
struct InputBoxPerson {
  const wchar_t* typed;
  int button;
  std::wstring prompt;

  void answer() {
    HWND box = nullptr;
    // Polls for about ten seconds (100 tries, 100 ms apart), since the box appears only once ask
    // runs; if it never does, prompt stays empty and the test fails on it.
    for (int i = 0; i < 100 && box == nullptr; ++i) {
      box = FindWindowW(L"#32770", L"GetIPDNS");
      if (box == nullptr) Sleep(100);
    }
    if (box == nullptr) return;
    wchar_t text[256] = {};
    GetDlgItemTextW(box, IDC_INPUT_PROMPT, text, 256);
    prompt = text;
    SetDlgItemTextW(box, IDC_INPUT_ANSWER, typed);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  }
};

TEST(InputBox, ReturnsWhatWasTypedOrNothingWhenCancelled) {
  struct Case {
    const wchar_t* typed;
    int button;
    std::optional<std::string> expected;
  } cases[] = {
      {L"127.0.0.3", IDOK, "127.0.0.3"},
      {L"  ", IDOK, "  "},
      {L"", IDOK, ""},
      {L"127.0.0.4", IDCANCEL, std::nullopt},
  };
  win32::MessageBoxDialogs dialogs;
  for (const auto& c : cases) {
    InputBoxPerson person{c.typed, c.button, {}};
    std::thread answering([&person] { person.answer(); });
    const auto answer = dialogs.ask("DNS Server IP Address", "GetIPDNS");
    answering.join();
    EXPECT_EQ(person.prompt, L"DNS Server IP Address");
    EXPECT_EQ(answer, c.expected);
  }
}

}  // namespace
}  // namespace vorna::testing
