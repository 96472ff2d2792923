/*
 * Tests for fs::openTemporaryFile. A file it returns accepts appends in slices and reads back any
 * byte range. It leaves nothing in its folder once destroyed, and nothing is returned when the
 * folder cannot be written. TemporaryFolderIs points the platform's temporary-folder variable at a
 * TempFolder for the test's lifetime, so that folder's contents can be inspected.
 */
#include "fs/temporary_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

// The platform's temporary folder is chosen through TMPDIR (POSIX) or TMP (Windows).
class TemporaryFolderIs {
 public:
  explicit TemporaryFolderIs(const std::string& path) {
#ifdef _WIN32
    _putenv_s("TMP", (path + "\\").c_str());
#else
    setenv("TMPDIR", path.c_str(), 1);
#endif
  }
  // The destructor clears the variable rather than restoring an earlier value, so any setting made
  // before the test is lost.
  ~TemporaryFolderIs() {
#ifdef _WIN32
    _putenv_s("TMP", "");
#else
    unsetenv("TMPDIR");
#endif
  }
};

// read fills at most size bytes and returns how many it got. The resize trims the rest, so asking
// for 100 bytes when 5 remain gives a 5-character string.
std::string readAll(fs::TemporaryFile& file, std::size_t from, std::size_t size) {
  std::string text(size, '\0');
  text.resize(file.read(from, text));
  return text;
}

TEST(TemporaryFile, ReadsBackWhatWasAppendedFromAnyOffset) {
  auto file = fs::openTemporaryFile();
  ASSERT_TRUE(file);
  std::string written;
  // Line i holds 10,000 + i characters plus CRLF, giving 400,860 bytes in all. They are appended
  // in 65,536-byte slices, so the reads below cross slice boundaries.
  for (int i = 0; i < 40; ++i) written += std::string(10'000 + i, static_cast<char>('a' + i % 26)) + "\r\n";
  for (std::size_t at = 0; at < written.size(); at += 65'536) {
    ASSERT_TRUE(file->append(std::string_view(written).substr(at, 65'536)));
  }
  EXPECT_EQ(readAll(*file, 0, written.size()), written);
  // The range 123,457 to 193,457 starts in the second appended slice and ends in the third.
  EXPECT_EQ(readAll(*file, 123'457, 70'000), written.substr(123'457, 70'000));
  EXPECT_EQ(readAll(*file, written.size() - 5, 100), written.substr(written.size() - 5)) << "short at the end";
  // A read that starts past the end returns zero bytes, not an error.
  EXPECT_EQ(readAll(*file, written.size() + 10, 100), "");
}

TEST(TemporaryFile, NothingIsLeftInTheFolderOnceClosed) {
  TempFolder folder;
  const TemporaryFolderIs chosen(folder.file(""));
  auto file = fs::openTemporaryFile();
  ASSERT_TRUE(file);
  ASSERT_TRUE(file->append("a held message"));
  file.reset();
  EXPECT_TRUE(std::filesystem::is_empty(folder.file(""))) << "a held message must not outlive its file";
}

TEST(TemporaryFile, NoneWhenTheFolderCannotBeWritten) {
  TempFolder folder;
  // The "missing" subfolder is never created, so no temporary file can be opened there.
  const TemporaryFolderIs chosen(folder.file("missing"));
  EXPECT_FALSE(fs::openTemporaryFile());
}

}  // namespace
}  // namespace vorna::testing
