#include <windows.h>
#include <shellapi.h>

#include <thread>

#include "win32/system_adapters.h"
#include "text/system_error_text.h"
#include "common/win32/filter_instance.h"
#include "common/win32/wide_text.h"

namespace vorna::narvel::win32 {
namespace {

using vorna::win32::widen;

SystemFailure failureOf(DWORD code) {
  return {static_cast<long>(code), text::systemErrorText(std::error_code(static_cast<int>(code), std::system_category()))};
}

std::string folderOf(const std::string& path) {
  const auto cut = path.rfind('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

FileResult ShellLauncher::startProgram(const std::string& path) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  const auto file = widen(path);
  const auto folder = widen(folderOf(path));
  info.lpFile = file.c_str();
  info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (ShellExecuteExW(&info)) return {};
  return failureOf(GetLastError());
}

std::wstring systemFolder() {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  return std::wstring(folder, length < MAX_PATH ? length : 0);
}

// Through the system's own command interpreter, named by its full path, so nothing depends
// on what .bat files are associated with or on a cmd.exe in another folder. /d: no AutoRun
// commands; /s with the whole path in a second pair of quotes: the interpreter takes the
// text between the outer quotes as it is, so "(", ")", "&", "^" and "@" in the folder's
// name are only letters.
FileResult ShellLauncher::startScript(const std::string& path, const std::string& folder) {
  const auto interpreter = systemFolder() + L"\\cmd.exe";
  std::wstring command = L"\"" + interpreter + L"\" /d /s /c \"\"" + widen(path) + L"\"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  const auto directory = widen(folder);
  if (!CreateProcessW(interpreter.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      directory.c_str(), &startup, &process))
    return failureOf(GetLastError());
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

bool ShellLauncher::filterRunning() const { return vorna::win32::filterRunning(); }

void SleepWaiter::waitFor(std::chrono::steady_clock::duration longest) { std::this_thread::sleep_for(longest); }

}  // namespace vorna::narvel::win32
