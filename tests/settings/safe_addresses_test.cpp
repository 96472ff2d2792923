/*
 * Checks how the comma-separated safe address file is parsed, and how VORNA.TXT is loaded and
 * saved. parseSafeAddresses splits text into fields at commas and line ends, honours quotes, and
 * keeps at most 500 fields. loadSafeAddresses changes the list only when the file exists.
 * saveSafeAddresses quotes entries that contain a comma and replaces the whole file; when it
 * cannot, it fails without leaving a temporary file beside it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "settings/comma_fields.h"
#include "settings/safe_addresses.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using namespace settings;
using Fields = std::vector<std::string>;

TEST(CommaFields, ReadsFieldsTheWayTheFileIsRead) {
  struct Case {
    std::string name;
    std::string text;
    Fields fields;
  };
  // Leading blanks and tabs are skipped, but trailing ones are kept. Text after a closing quote is
  // dropped up to the next comma, and an unclosed quote ends with its line. An empty line or a
  // trailing comma yields an empty field. CR, LF and CRLF each end a line.
  const Case cases[] = {
      {"one per line", "a@x.it\r\nb@y.com\r\n", {"a@x.it", "b@y.com"}},
      {"last line without line end", "a@x.it\r\nb@y.com", {"a@x.it", "b@y.com"}},
      {"two on a line", "a@x.it,b@y.com\r\n", {"a@x.it", "b@y.com"}},
      {"blanks and tabs before a field", "  \ta@x.it, b@y.com\r\n", {"a@x.it", "b@y.com"}},
      {"blanks after a field stay", "a@x.it  \r\n", {"a@x.it  "}},
      {"quoted with comma", "\"Rossi, Mario <m@x.it>\"\r\nb@y.com\r\n", {"Rossi, Mario <m@x.it>", "b@y.com"}},
      {"text after closing quote dropped", "\"a@x.it\" junk,b\r\n", {"a@x.it", "b"}},
      {"open quote ends with its line", "\"a@x.it\r\nb\r\n", {"a@x.it", "b"}},
      {"empty line gives empty field", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"trailing comma gives empty field", "a,\r\nb\r\n", {"a", "", "b"}},
      {"LF and CR line ends", "a\nb\rc\r\n", {"a", "b", "c"}},
      {"empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parseSafeAddresses(c.text), c.fields);
  }
}

TEST(CommaFields, KeepsOnlyTheFirst500Entries) {
  std::string text;
  // Five hundred and one entries, one per line. Only user1@test to user500@test should survive.
  for (int i = 1; i <= 501; ++i) text += "user" + std::to_string(i) + "@test\r\n";
  const auto entries = parseSafeAddresses(text);
  ASSERT_EQ(entries.size(), 500u);
  EXPECT_EQ(entries.back(), "user500@test");
}

class SafeAddressFile : public ::testing::Test {
 protected:
  SafeAddressList loaded(SafeAddressList list = {}) {
    // Loading fills the given list in place, so passing in a filled list shows what a missing file
    // leaves behind.
    loadSafeAddresses(list, files, folder.programFolder());
    return list;
  }
  TempFolder folder;
  fs::StdFileSystem files;
};

TEST_F(SafeAddressFile, MissingFileLeavesTheListAsItWas) {
  EXPECT_EQ(loaded().NumEmailSicure(), 0);
  EXPECT_EQ(loaded({{"kept@test"}}).EmailSicure, Fields{"kept@test"});
}

TEST_F(SafeAddressFile, EmptyFileEmptiesTheList) {
  folder.write("VORNA.TXT", "");
  EXPECT_EQ(loaded({{"old@test"}}).NumEmailSicure(), 0);
}

TEST_F(SafeAddressFile, WrittenListReadsBackEntryForEntry) {
  const Fields addresses{"a@x.it", "Rossi, Mario", "b@y.com"};
  ASSERT_TRUE(saveSafeAddresses(addresses, files, folder.programFolder()));
  // An entry with a comma goes between quotes, or it would come back as two entries.
  EXPECT_EQ(folder.read("VORNA.TXT"), "a@x.it\r\n\"Rossi, Mario\"\r\nb@y.com\r\n");
  EXPECT_EQ(loaded().EmailSicure, addresses);
}

TEST_F(SafeAddressFile, RewriteReplacesTheWholeFile) {
  folder.write("VORNA.TXT", "one\r\ntwo\r\nthree\r\n");
  ASSERT_TRUE(saveSafeAddresses({"only@test"}, files, folder.programFolder()));
  EXPECT_EQ(folder.read("VORNA.TXT"), "only@test\r\n");
}

TEST_F(SafeAddressFile, ALeftoverOfAnEarlierWriteDoesNotStandInTheWay) {
  folder.write("VORNA.TXT", "kept@test\r\n");
  std::filesystem::create_directory(folder.file("VORNA.TXT.new"));  // where a fixed name would put the new list
  // The save still succeeds with a directory at VORNA.TXT.new, so it does not depend on that one
  // temporary name.
  EXPECT_TRUE(saveSafeAddresses({"new@test"}, files, folder.programFolder()));
  EXPECT_EQ(folder.read("VORNA.TXT"), "new@test\r\n");
}

TEST_F(SafeAddressFile, AWriteThatCannotCompleteFailsAndLeavesNothingBeside) {
  std::filesystem::create_directories(folder.file("VORNA.TXT") + "/inside");  // nothing can replace it
  EXPECT_FALSE(saveSafeAddresses({"new@test"}, files, folder.programFolder()));
  std::vector<std::string> names;
  // folder.file("") is the program folder itself.
  for (const auto& entry : std::filesystem::directory_iterator(folder.file(""))) {
    names.push_back(entry.path().filename().string());
  }
  // After the failed save, only the blocking VORNA.TXT directory remains and no temporary file is
  // left in the folder.
  EXPECT_EQ(names, std::vector<std::string>{"VORNA.TXT"});
}

}  // namespace
}  // namespace vorna::testing
