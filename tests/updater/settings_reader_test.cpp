// Narvel.ini read through the profile functions under Wine: values written in the ANSI
// code page, as Notepad writes them, arrive as UTF-8 paths.
#include "win32/settings_reader.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>

#include "core/entry_table.h"
#include "temp_dir.h"
#include "common/win32/wide_text.h"

namespace vorna::narvel::testing {
namespace {

namespace fsys = std::filesystem;
using vorna::win32::narrow;
using vorna::win32::toAnsi;

TEST(NarvelSettings, AccentedValuesAreReadAsTheyWereWritten) {
  TempDir base;
  const fsys::path folder = base.path() / L"Narvel \u00e8";  // the updater's own folder is accented too
  fsys::create_directories(folder);
  std::ofstream(folder / L"Narvel.ini", std::ios::binary)
      << "[Narvel]\r\nRemotePath01=http://127.0.0.1/VORNA.exe\r\n"
      << "ClientPath01=" << toAnsi(L"C:\\Programmi\\Citt\u00e0\\VORNA.exe") << "\r\n"
      << "ServerPath01=" << toAnsi(L"\\\\srv\\Attivit\u00e0\\VORNA.exe") << "\r\n";
  win32::SettingsReader reader;
  const auto table = readEntryTable(reader, narrow(folder.wstring()));
  ASSERT_EQ(table.entries.size(), 1U);
  EXPECT_EQ(table.entries[0].ClientPath, "C:\\Programmi\\Citt\xc3\xa0\\VORNA.exe");
  EXPECT_EQ(table.entries[0].ServerPath, "\\\\srv\\Attivit\xc3\xa0\\VORNA.exe");
  EXPECT_THROW(reader.write("Narvel", "RemotePath01", "x", narrow((folder / L"Narvel.ini").wstring())),
               std::logic_error);
}

}  // namespace
}  // namespace vorna::narvel::testing
