/*
 * Runs the profile-case table through every store kind built here, as a value-parameterised suite.
 * The store that rewrites the file itself always runs, and the platform's profile functions run
 * only in Windows builds. Each case gets a file named after it in one temporary folder, and its
 * operations run in order. The file is then compared with the expected bytes or with the starting
 * bytes, or checked to be absent. Bytes are compared through visible so that a failure shows
 * control and high bytes plainly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "common/profile_cases.h"
#include "fs/file_system.h"
#include "profile/profile_store.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using StoreFactory = std::function<std::unique_ptr<profile::ProfileStore>(fs::FileSystem&)>;

struct StoreKind {
  std::string name;
  StoreFactory make;
};

// Lets gtest print a parameter by its name.
void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

std::vector<StoreKind> storeKinds() {
  std::vector<StoreKind> kinds{{"OwnCodec", [](fs::FileSystem& files) {
                                  return std::make_unique<profile::FileProfileStore>(files);
                                }}};
#ifdef _WIN32
  kinds.push_back({"PlatformFunctions", [](fs::FileSystem&) { return std::make_unique<profile::Win32ProfileStore>(); }});
#endif
  return kinds;
}

std::string visible(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // Line feeds also keep a real line break, so a failure lists the file line by line. Other
    // bytes outside printable ASCII show as two hex digits, so 0xa0 shows as \xa0.
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n\n";
    else if (c < 32 || c >= 127) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else out += static_cast<char>(c);
  }
  return out;
}

class ProfileStoreAgreement : public ::testing::TestWithParam<StoreKind> {};

TEST_P(ProfileStoreAgreement, EveryCaseLeavesTheExpectedReadsAndFile) {
  fs::StdFileSystem files;
  // One store serves every case; the cases stay apart because each uses its own file.
  const auto store = GetParam().make(files);
  TempFolder folder;
  for (const auto& testCase : profileCases()) {
    SCOPED_TRACE(testCase.name);
    const auto name = testCase.name + ".ini";
    const auto path = folder.file(name);
    if (testCase.initial) folder.write(name, *testCase.initial);
    for (const auto& op : testCase.ops) {
      switch (op.kind) {
        case ProfileOp::Kind::Read:
          EXPECT_EQ(visible(store->read(op.section, op.key, path, op.bufferSize)), visible(op.value))
              << "reading [" << op.section << "] " << op.key;
          break;
        case ProfileOp::Kind::Write: store->write(op.section, op.key, op.value, path); break;
        case ProfileOp::Kind::ReplaceSection: store->replaceSection(op.section, op.lines, path); break;
      }
    }
    const auto expected = testCase.expectedFile ? testCase.expectedFile : testCase.initial;
    if (expected) {
      EXPECT_EQ(visible(folder.read(name)), visible(*expected));
    } else {
      EXPECT_FALSE(folder.exists(name));
    }
  }
}

// A write says whether the file holds the value afterwards: a file that cannot be written
// (its folder is gone) is a failure, a value already there is none.
TEST_P(ProfileStoreAgreement, WritesSayWhetherTheyWereMade) {
  fs::StdFileSystem files;
  const auto store = GetParam().make(files);
  TempFolder folder;
  // The gone folder is never made, so writes there cannot succeed.
  const auto missing = folder.file("gone") + "/VORNA.INI";
  EXPECT_FALSE(store->write("Accounts", "Detected", "1", missing));
  EXPECT_FALSE(store->replaceSection("Accounts", {"Detected=0"}, missing));
  const auto path = folder.file("VORNA.INI");
  EXPECT_TRUE(store->write("Accounts", "Detected", "1", path));
  // Writing a value that is already present still counts as made.
  EXPECT_TRUE(store->write("Accounts", "Detected", "1", path)) << "unchanged";
  EXPECT_TRUE(store->replaceSection("Accounts", {"Detected=0"}, path));
  EXPECT_EQ(store->read("Accounts", "Detected", path, 255), "0");
}

// The name generator turns each kind's name into the test name.
INSTANTIATE_TEST_SUITE_P(Stores, ProfileStoreAgreement, ::testing::ValuesIn(storeKinds()),
                         [](const auto& param) { return param.param.name; });

}  // namespace
}  // namespace vorna::testing
