/*
 * Tests for fs::replaceFileContent. Each test makes a scratch TempFolder, runs the replacement,
 * then checks the file's content and uses namesIn to confirm no side file is left behind. One test
 * fills the candidate names that fs::replacementName gives for this process, so the writer must
 * skip past them. Another test puts a folder where the file should be, which forces the
 * replacement to fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fs/file_system.h"
#include "fs/replace_file.h"
#include "support/temp_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorna::testing {
namespace {

// Sorts the entry names so the comparison against an expected vector does not depend on the order
// in which the directory is iterated.
std::vector<std::string> namesIn(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file(""))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

#ifdef _WIN32
// Both branches return the process id as unsigned long, so the calls to fs::replacementName get
// the same argument type on each platform.
unsigned long thisProcess() { return GetCurrentProcessId(); }
#else
unsigned long thisProcess() { return static_cast<unsigned long>(::getpid()); }
#endif

TEST(ReplaceFile, TheNewContentReplacesTheOldWithNothingLeftBeside) {
  TempFolder folder;
  const auto path = folder.file("VORNA.INI");
  ASSERT_TRUE(fs::replaceFileContent(path, "first\r\n"));
  ASSERT_TRUE(fs::replaceFileContent(path, "second\r\n"));
  EXPECT_EQ(folder.read("VORNA.INI"), "second\r\n");
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"VORNA.INI"});
}

// Names another writer holds (a crashed one's leftovers, this process's next names, a
// writer of the same file at this moment) are passed over, never written into.
TEST(ReplaceFile, NamesInUseAreNeverWrittenInto) {
  TempFolder folder;
  const auto path = folder.file("VORNA.TXT");
  folder.write("VORNA.TXT", "old\r\n");
  // A folder under the ".new" name takes that name, so a plain file can never be written there.
  std::filesystem::create_directory(path + ".new");
  // Counters 0 to 39 for this process are each filled with "held". The check after the replacement
  // reads counter 0 back to show it was not overwritten.
  for (unsigned counter = 0; counter < 40; ++counter) {
    folder.write(std::filesystem::path(fs::replacementName(path, thisProcess(), counter)).filename().string(), "held");
  }
  ASSERT_TRUE(fs::replaceFileContent(path, "new\r\n"));
  EXPECT_EQ(folder.read("VORNA.TXT"), "new\r\n");
  EXPECT_EQ(folder.read(std::filesystem::path(fs::replacementName(path, thisProcess(), 0)).filename().string()), "held");
}

TEST(ReplaceFile, AFileThatCannotBeReplacedIsReportedAndLeftAsItWas) {
  TempFolder folder;
  // Creating VORNA.INI/inside leaves a non-empty folder where the file should be.
  std::filesystem::create_directories(folder.file("VORNA.INI") + "/inside");  // a folder in the file's place
  EXPECT_FALSE(fs::replaceFileContent(folder.file("VORNA.INI"), "new\r\n"));
  // After the failure only the folder remains, so any replacement file written next to it must
  // have been removed.
  EXPECT_EQ(namesIn(folder), std::vector<std::string>{"VORNA.INI"}) << "no new file is left behind";
  EXPECT_FALSE(fs::replaceFileContent(folder.file("gone") + "/VORNA.INI", "new\r\n")) << "a folder that is not there";
  fs::StdFileSystem files;
  // StdFileSystem::writeAll is given the same missing-folder path and must also report failure.
  EXPECT_FALSE(files.writeAll(folder.file("gone") + "/VORNA.INI", "new\r\n"));
}

#ifndef _WIN32
TEST(ReplaceFile, TheFileKeepsItsPermissions) {
  TempFolder folder;
  const auto path = folder.file("VORNA.INI");
  folder.write("VORNA.INI", "old\r\n");
  // 0600 differs from the 0644 that a new file gets under the common umask 022, so a match shows
  // the mode was carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(fs::replaceFileContent(path, "new\r\n"));
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // The mask drops the file-type bits of st_mode and keeps only the permission bits.
  EXPECT_EQ(after.st_mode & 0777, 0600u);
}
#endif

}  // namespace
}  // namespace vorna::testing
