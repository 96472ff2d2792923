/*
 * Locates the updater executable in the program folder and launches it through the shell, with
 * that folder as its working directory.
 */
#include "win32/updater.h"

#include <windows.h>
#include <shellapi.h>

#include "common/win32/wide_text.h"

namespace vorna::win32 {

bool updaterPresent(const settings::ProgramFolder& folder) {
  return GetFileAttributesW(widen(folder.file("Narvel.exe")).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool startUpdater(const settings::ProgramFolder& folder) {
  const auto updater = widen(folder.file("Narvel.exe"));
  // A missing file returns false before any launch is tried.
  if (!updaterPresent(folder)) return false;
  const auto result = ShellExecuteW(nullptr, L"open", updater.c_str(), nullptr, widen(folder.path()).c_str(),
                                    SW_SHOWNORMAL);
  // ShellExecuteW returns error codes of 32 or below in its HINSTANCE.
  return reinterpret_cast<INT_PTR>(result) > 32;  // above 32: started
}

}  // namespace vorna::win32
