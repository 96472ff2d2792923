/*
 * Checks how VORNA.DAT is loaded and how the data version is read from its text. loadDataFile
 * returns the file's text, creating the file for the running version when it is missing.
 * dataVersionOf takes the version from the third line ended by CRLF.
 */
#include <gtest/gtest.h>

#include "settings/data_file.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using namespace settings;

TEST(DataFile, MissingFileIsCreatedForTheRunningVersion) {
  TempFolder folder;
  fs::StdFileSystem files;
  // The version passed here is the one written into the newly created file.
  const auto text = loadDataFile(files, folder.programFolder(), "1.1.61");
  ASSERT_TRUE(text);
  EXPECT_EQ(folder.read("VORNA.DAT"), *text);
  EXPECT_EQ(text->substr(0, 47), "VORNA Data File - Non modificare - Don't edit\r\n");
  // The new file ends with eighty 0x1A bytes and a CRLF.
  EXPECT_EQ(text->substr(text->size() - 82), std::string(80, '\x1a') + "\r\n");
  EXPECT_EQ(dataVersionOf(*text), "1.1.61");
}

TEST(DataFile, ExistingFileIsReadAsItIs) {
  TempFolder folder;
  fs::StdFileSystem files;
  folder.write("VORNA.DAT", "head\r\ninfo\r\n 2.0.7 \r\n");
  // An existing file is returned byte for byte, and the running version passed in plays no part.
  EXPECT_EQ(loadDataFile(files, folder.programFolder(), "1.0.0"), "head\r\ninfo\r\n 2.0.7 \r\n");
}

TEST(DataFile, DataVersionIsTheTrimmedThirdLine) {
  struct Case {
    std::string text;
    std::optional<std::string> version;
  };
  // Spaces are trimmed but a tab stays. Text with two line ends and nothing after them gives an
  // empty version. Text with no second line end, or with LF-only line ends, gives nullopt.
  const Case cases[] = {
      {"a\r\nb\r\n   1.2.3   \r\nd\r\n", "1.2.3"},
      {"a\r\nb\r\n1.2.3", "1.2.3"},
      {"a\r\nb\r\n\r\n", ""},
      {"a\r\nb\r\n\t1.2.3\r\n", "\t1.2.3"},
      {"a\r\nb\r\n", ""},
      {"a\r\nb", std::nullopt},
      {"a\nb\n1.2.3\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dataVersionOf(c.text), c.version);
  }
}

}  // namespace
}  // namespace vorna::testing
