// Narvel.exe: loads the entry table and shows frm_Narvel; a run, once started by the
// user, ends the program itself.
#include <windows.h>
#include <commctrl.h>

#include "env/environment.h"
#include "fs/file_system.h"
#include "profile/profile_store.h"
#include "win32/program_files.h"
#include "common/win32/file_version.h"
#include "win32/narvel_window.h"
#include "common/win32/wide_text.h"

using namespace vorna::narvel;

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  try {
    win32::NarvelSetup setup;
    setup.folder = win32::programFolder();
    vorna::profile::Win32ProfileStore store;
    setup.table = readEntryTable(store, setup.folder);
    setup.texts = Texts(languageOf(vorna::env::environmentValue("ProgramFiles")));
    setup.version = vorna::win32::runningExecutableVersion();
    win32::NarvelWindow window(std::move(setup));
    if (!window.show()) return 1;
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (IsDialogMessageW(window.window(), &message)) continue;  // Tab, Return, Escape, accelerators
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    return 0;
  } catch (const std::exception& error) {
    // Nothing may end the program without a word.
    const auto text = "51 " + std::string(error.what()) + "\r\nRoutine: Main";
    MessageBoxW(nullptr, vorna::win32::widen(text).c_str(), L"Narvel", MB_OK | MB_ICONERROR);
    return 1;
  }
}
