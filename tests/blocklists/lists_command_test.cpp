/*
 * Checks the lists command, which prints the configured zones with their health in aligned columns
 * and edits the zone list in VORNA.INI with add, delete and reset. Each run clears both streams
 * and returns an exit status: 0 when done, 1 for a refused change, 2 for bad usage.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "analysis/blocklists.h"
#include "blocklists/lists_command.h"
#include "fs/file_system.h"
#include "language/texts.h"
#include "settings/blocklist_zones.h"
#include "support/english_texts.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

class ListsCommand : public ::testing::Test {
 protected:
  int run(std::vector<std::string> words, const std::optional<analysis::BlocklistHealth>& health = std::nullopt) {
    out.str("");
    errors.str("");
    return blocklists::runListsCommand(
        words, {*store, folder.programFolder(), dialogs, englishTexts()}, health, out, errors);
  }

  TempFolder folder;
  fs::StdFileSystem files;
  std::unique_ptr<profile::ProfileStore> store = profile::makePlatformProfileStore(files);
  RecordingDialogs dialogs;
  std::ostringstream out, errors;
};

TEST_F(ListsCommand, ShowsTheZonesWithTheirHealthInColumns) {
  folder.write("VORNA.INI", "[Blocklists]\r\nCount=2\r\nZone01=zen.spamhaus.org\r\nZone02=bl.test\r\n");
  analysis::BlocklistHealth health{{2026, 3, 14, 9, 55, 0, 6}, {}};
  health.zones.push_back(
      {"zen.spamhaus.org", analysis::ZoneState::Answering, 4, 1, {}, {}, clock::LocalTime{2026, 3, 14, 9, 54, 30, 6}});
  EXPECT_EQ(run({}, health), 0);
  // Columns are padded to their widest entry plus two spaces, and a zone with no health has no
  // last-answer column. 1 of 4 shows as 25%.
  EXPECT_EQ(out.str(),
            "DNS blocklist     Health                                      Last answer\n"
            "zen.spamhaus.org  answering: lists 25% of addresses (1 of 4)  09:54:30\n"
            "bl.test           not asked yet\n"
            "health as of 2026/03/14-09:55:00\n");
  EXPECT_EQ(run({}), 0);
  EXPECT_TRUE(out.str().ends_with("no health yet: the running filter writes it to VORNA.BLS\n")) << out.str();
}

TEST_F(ListsCommand, ChangesAndTheirRefusals) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::vector<std::string> zones;
  };
  // The cases run in order on one VORNA.INI, each starting from the list the previous one left.
  // Count=0 is an empty list, so the first add does not start from the built-ins. Delete matches
  // names without regard to case, and an unknown verb or a missing argument gives status 2.
  const Case cases[] = {
      {{"add", "k3y.dq.test"}, 0, {"k3y.dq.test"}},
      {{"add", "bl.test"}, 0, {"k3y.dq.test", "bl.test"}},
      {{"add", "no zone"}, 1, {"k3y.dq.test", "bl.test"}},
      {{"delete", "K3Y.dq.test"}, 0, {"bl.test"}},
      {{"delete", "other.test"}, 1, {"bl.test"}},
      {{"delete"}, 2, {"bl.test"}},
      {{"remove", "bl.test"}, 2, {"bl.test"}},
      {{"reset"}, 0, analysis::builtInZones()},
  };
  folder.write("VORNA.INI", "[Blocklists]\r\nCount=0\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "" : c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
    EXPECT_EQ(run(c.words), c.status);
    EXPECT_EQ(settings::blocklistZones(*store, folder.programFolder()), c.zones);
  }
  run({"delete", "other.test"});
  EXPECT_EQ(errors.str(), "vorna lists: other.test is not in the list\n");
  run({"lists"});
  EXPECT_TRUE(errors.str().starts_with("usage: vorna lists\n"));
  // Only the bad zone name showed a dialog; the missing zone was reported on the error stream
  // instead.
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, english(language::Text::BadZoneName));
}

}  // namespace
}  // namespace vorna::testing
