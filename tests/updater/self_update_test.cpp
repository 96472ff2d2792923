// The self-update script run by the real launcher under Wine, in a folder whose name holds
// "(", ")", "&", "^", "@" and an accented letter, as "Program Files (x86)" and its kin do.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/self_update_script.h"
#include "win32/system_adapters.h"
#include "temp_dir.h"
#include "common/win32/filter_instance.h"
#include "common/win32/wide_text.h"

namespace vorna::narvel::testing {
namespace {

namespace fsys = std::filesystem;
using namespace std::chrono_literals;

// Writes the bytes in binary mode, replacing any existing file.
void write(const fsys::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
// Reads the whole file in binary mode; a missing file gives an empty string.
std::string contents(const fsys::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SelfUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the shell's special characters and an accented letter, so the script
    // must quote its paths correctly.
    folder = base.path() / L"Program Files (x86) & Co ^ @ Attivit\u00e0";
    fsys::create_directories(folder);
    write(folder / "Narvel.exe", "OLD UPDATER");
    // Every test starts from the old updater and the script written with the argument 10.
    write(folder / kScriptFileName, selfUpdateScript(10));
  }
  // Started as the updater starts it; true once the script has deleted itself.
  bool runScript() {
    win32::ShellLauncher launcher;
    const auto failure =
        launcher.startScript(vorna::win32::narrow((folder / kScriptFileName).wstring()), vorna::win32::narrow(folder.wstring()));
    EXPECT_FALSE(failure) << failure->text;
    // Polls every 100 ms for up to 600 rounds, about a minute, until the script has deleted
    // itself.
    for (int i = 0; i < 600 && fsys::exists(folder / kScriptFileName); ++i) std::this_thread::sleep_for(100ms);
    return !fsys::exists(folder / kScriptFileName);
  }

  TempDir base;
  fsys::path folder;
};

TEST_F(SelfUpdate, TheNewCopyIsMovedInAndTheOldOneKeptBeside) {
  write(folder / "Narvel.new.exe", "NEW UPDATER");
  ASSERT_TRUE(runScript());
  EXPECT_EQ(contents(folder / "Narvel.exe"), "NEW UPDATER");
  EXPECT_EQ(contents(folder / "Narvel.exe.old"), "OLD UPDATER");
  EXPECT_FALSE(fsys::exists(folder / "Narvel.new.exe"));
}

TEST_F(SelfUpdate, AMissingOrEmptyNewCopyLeavesTheUpdaterAsItWas) {
  ASSERT_TRUE(runScript());
  EXPECT_EQ(contents(folder / "Narvel.exe"), "OLD UPDATER");
  // The first run deleted the script, so it is written again before the second run, which tries an
  // empty new copy.
  write(folder / kScriptFileName, selfUpdateScript(10));
  write(folder / "Narvel.new.exe", "");
  ASSERT_TRUE(runScript());
  EXPECT_EQ(contents(folder / "Narvel.exe"), "OLD UPDATER");
}

TEST_F(SelfUpdate, AnUpdaterStillHeldIsSwappedOnceItIsFree) {
  write(folder / "Narvel.new.exe", "NEW UPDATER");
  // Held without leave to rename, as a program that is still ending may hold it.
  const HANDLE held = CreateFileW((folder / "Narvel.exe").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    std::this_thread::sleep_for(2500ms);
    CloseHandle(held);
  });
  const bool ended = runScript();
  // The join comes before any assertion, so the handle is closed even when the script never
  // finished.
  release.join();
  ASSERT_TRUE(ended);
  EXPECT_EQ(contents(folder / "Narvel.exe"), "NEW UPDATER");
  EXPECT_EQ(contents(folder / "Narvel.exe.old"), "OLD UPDATER");
}

TEST(FilterInstance, TheUpdaterSeesWhetherTheFilterRuns) {
  win32::ShellLauncher launcher;
  // The launcher sees the filter as running exactly while a mutex with the filter instance name
  // exists; closing that handle makes it not running again.
  EXPECT_FALSE(launcher.filterRunning());
  const HANDLE filter = CreateMutexW(nullptr, FALSE, vorna::win32::filterInstanceName().c_str());
  ASSERT_NE(filter, nullptr);
  EXPECT_TRUE(launcher.filterRunning());
  CloseHandle(filter);
  EXPECT_FALSE(launcher.filterRunning());
}

}  // namespace
}  // namespace vorna::narvel::testing
