#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "test_build_version.h"
#include "common/win32/executable_path.h"
#include "common/win32/wide_text.h"

namespace vorna::testing {
namespace {

namespace fsys = std::filesystem;

// Runs a console program and gives what it printed, line by line.
std::vector<std::string> outputOf(const fsys::path& program) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  if (!CreatePipe(&read, &write, &inherit, 0)) return {};
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = start.hStdError = write;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program.wstring() + L"\"";
  const bool started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                      nullptr, &start, &process);
  CloseHandle(write);
  std::string text;
  char chunk[512];
  DWORD got = 0;
  while (started && ReadFile(read, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  CloseHandle(read);
  if (started) {
    WaitForSingleObject(process.hProcess, 30000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool appears(const fsys::path& file, int seconds) {
  for (int i = 0; i < seconds * 10 && !fsys::exists(file); ++i) Sleep(100);
  return fsys::exists(file);
}

// A program folder whose name the ANSI code page cannot hold as UTF-8: the probe, a
// copy of the running program, reads its folder and uses it as VORNA.exe does, Online
// update included (fake_updater stands in for Narvel.exe).
TEST(ProgramFolder, AFolderNamedWithAccentedLettersServesLikeAnyOther) {
  const fsys::path built = fsys::path(win32::executablePath()).parent_path();
  TempFolder base;
  const fsys::path folder = fsys::path(win32::widen(base.file(""))) / L"Programmi \u00e0 \u00e8";
  fsys::create_directory(folder);
  fsys::copy_file(built / L"folder_probe.exe", folder / L"folder_probe.exe");
  fsys::copy_file(built / L"fake_updater.exe", folder / L"Narvel.exe");

  const auto lines = outputOf(folder / L"folder_probe.exe");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], win32::narrow(folder.wstring()));
  EXPECT_EQ(lines[1], TEST_VORNA_VERSION_TEXT);
  EXPECT_EQ(lines[2], "2");
  EXPECT_EQ(lines[3], "logged");
  EXPECT_EQ(lines[4], "1");
  EXPECT_TRUE(fsys::exists(folder / L"VORNA.INI"));
  EXPECT_TRUE(appears(folder / L"Narvel.started", 20)) << "Narvel.exe was not started";
}

}  // namespace
}  // namespace vorna::testing
