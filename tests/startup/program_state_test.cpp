#include <gtest/gtest.h>

#include "startup/program_state.h"
#include "startup/program_version.h"
#include "support/fakes.h"
#include "support/temp_folder.h"
#include "test_build_version.h"

namespace vorna::testing {
namespace {

class ProgramStateLoad : public ::testing::Test {
 protected:
  std::optional<startup::ProgramState> load(std::optional<std::string> programFiles = std::nullopt) {
    startup::StartupContext context{*store, files, errors, folder.programFolder(), std::move(programFiles), "1.0.0"};
    auto state = startup::loadProgramState(context);
    if (state) startup::loadAccountsAndSafeAddresses(*state, context);
    return state;
  }

  TempFolder folder;
  fs::StdFileSystem files;
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
  FixedClock clock{{2026, 1, 2, 3, 4, 5, 5}};
  RecordingDialogs dialogs;
  settings::ErrorReporter errors{files, clock, dialogs, folder.programFolder()};
};

TEST_F(ProgramStateLoad, FirstStartCreatesSettingsAndDataFile) {
  const auto state = load(std::string("C:\\Programmi"));
  ASSERT_TRUE(state);
  EXPECT_EQ(state->settings.Language, "1");
  EXPECT_EQ(state->settings.Detected, "0");
  EXPECT_EQ(state->VersioneDati, "1.0.0");
  EXPECT_EQ(state->accounts.NumAccount, 0);
  EXPECT_EQ(folder.read("VORNA.INI"), "[VORNA]\r\nLanguage=1\r\n[Accounts]\r\nDetected=0\r\n");
  EXPECT_TRUE(folder.exists("VORNA.DAT"));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ProgramStateLoad, RedirectedAccountsAndSafeAddressesAreLoaded) {
  folder.write("VORNA.INI", "[VORNA]\r\nLanguage=2\r\n[Accounts]\r\nDetected=1\r\nRegKey01=00000000\r\n");
  folder.write("VORNA.TXT", "friend@test\r\n");
  const auto state = load();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->accounts.NumAccount, 1);
  EXPECT_EQ(state->safeAddresses.EmailSicure, std::vector<std::string>{"friend@test"});
}

TEST_F(ProgramStateLoad, AccountsAreNotLoadedWhileNotRedirected) {
  folder.write("VORNA.INI", "[Accounts]\r\nDetected=0\r\nRegKey01=00000000\r\n");
  const auto state = load();
  ASSERT_TRUE(state);
  EXPECT_EQ(state->accounts.NumAccount, 0);
}

TEST_F(ProgramStateLoad, DataFileWithoutVersionLineIsAClearStartupError) {
  folder.write("VORNA.DAT", "VORNA Data File\r\nonly two lines");
  EXPECT_FALSE(load());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_NE(dialogs.shown[0].text.find("VORNA.DAT has no data version"), std::string::npos);
  const auto log = folder.read("VORNA.LOG");
  EXPECT_EQ(log.rfind("2026/01/02-03:04:05 - 9 - ", 0), 0u) << log;
  EXPECT_TRUE(log.ends_with(" in Main\r\n")) << log;
}

TEST(ProgramVersion, IsMajorMinorRevision) {
  EXPECT_EQ(startup::formatVersion({1, 1, 61}), "1.1.61");
  // On Windows this is read back from the executable's version resource.
  EXPECT_EQ(startup::formatVersion(startup::runningProgramVersion()), TEST_VORNA_VERSION_TEXT);
}

}  // namespace
}  // namespace vorna::testing
