#include <windows.h>
#include <shellapi.h>

#include <thread>

#include "win32/system_adapters.h"
#include "text/system_error_text.h"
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

// Through the command interpreter, so nothing depends on what .bat files are
// associated with.
FileResult ShellLauncher::startScript(const std::string& path, const std::string& folder) {
  std::wstring command = L"cmd.exe /c \"" + widen(path) + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;
  PROCESS_INFORMATION process{};
  const auto directory = widen(folder);
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, directory.c_str(),
                      &startup, &process))
    return failureOf(GetLastError());
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return {};
}

void SleepWaiter::waitFor(std::chrono::steady_clock::duration longest) { std::this_thread::sleep_for(longest); }

}  // namespace vorna::narvel::win32
