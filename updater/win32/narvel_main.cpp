// Narvel.exe: loads the entry table and shows frm_Narvel; a run, once started by the
// user, ends the program itself.
#include <windows.h>
#include <commctrl.h>

#include "core/filter_restart.h"
#include "env/environment.h"
#include "narvel_public_key.h"
#include "win32/narvel_window.h"
#include "win32/program_files.h"
#include "win32/settings_reader.h"
#include "win32/system_adapters.h"
#include "common/win32/file_version.h"
#include "common/win32/wide_text.h"

using namespace vorna::narvel;

namespace {

// The filter ended to let the updater work: whatever stops the updater early, it runs again.
void restartFilterBeforeEnding(const EntryTable& table, const std::string& folder) {
  win32::Win32UpdateFiles files;
  win32::ShellLauncher launcher;
  restartFilter(table, folder, files, launcher);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  const auto folder = win32::programFolder();
  try {
    win32::NarvelSetup setup;
    setup.folder = folder;
    win32::SettingsReader store;
    setup.table = readEntryTable(store, setup.folder);
    setup.texts = Texts(languageOf(vorna::env::environmentValue("ProgramFiles")));
    setup.version = vorna::win32::runningExecutableVersion();
    setup.crypto = makeReleaseCrypto(kMakerPublicKey);
    if (!setup.crypto) {
      // Nothing could be proven, so nothing may be installed: the filter runs on as it is.
      MessageBoxW(nullptr, L"51 The system cannot check the maker's signature (CNG)\r\nRoutine: Main", L"Narvel",
                  MB_OK | MB_ICONERROR);
      restartFilterBeforeEnding(setup.table, setup.folder);
      return 1;
    }
    // A test hook: the base of each download's time limit, in seconds.
    setup.downloadLimit.base = std::chrono::seconds(vorna::env::environmentNumber("NARVEL_DOWNLOAD_SECONDS", 60));
    const auto table = setup.table;
    win32::NarvelWindow window(std::move(setup));
    if (!window.show()) {
      restartFilterBeforeEnding(table, folder);
      return 1;
    }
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
    try {
      restartFilterBeforeEnding({}, folder);
    } catch (...) {
    }
    return 1;
  }
}
