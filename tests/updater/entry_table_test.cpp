/*
 * Tests how the updater places each entry of its table and how it reads the table from Narvel.ini.
 * The parameterized cases run placeEntry with the updater folder E:\Tools and compare the placed
 * client and server paths and file name, check that the remote path is kept, and check whether the
 * entry counts as the updater itself. The fixture cases fill a MapProfileStore with numbered keys
 * and check where the list stops, how many entries are read, which file was asked for and that
 * reading writes nothing.
 */
#include <gtest/gtest.h>

#include "core/entry_table.h"
#include "narvel_fakes.h"

namespace vorna::narvel::testing {
namespace {

// The three values as Narvel.ini gives them.
struct Given {
  std::string RemotePath, ClientPath, ServerPath;
};

struct PlaceCase {
  const char* name;
  Given given;
  // Written in Entry's order: remote path (left empty, since the given one is compared instead),
  // client path, server path, file name.
  Entry placed;
  bool selfUpdate;
};

class PlaceEntry : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceEntry, FollowsTheRelocationAndSelfUpdateRules) {
  bool selfUpdate = false;
  const auto& given = GetParam().given;
  // The file name starts empty and placeEntry derives it from the client path; selfUpdate is reset
  // here so only placeEntry can set it.
  const auto placed = placeEntry({given.RemotePath, given.ClientPath, given.ServerPath, {}}, "E:\\Tools", selfUpdate);
  EXPECT_EQ(placed.ClientPath, GetParam().placed.ClientPath);
  EXPECT_EQ(placed.ServerPath, GetParam().placed.ServerPath);
  // Compared with the given remote path, so placing must leave it unchanged.
  EXPECT_EQ(placed.RemotePath, GetParam().given.RemotePath);
  EXPECT_EQ(placed.fileName, GetParam().placed.fileName);
  EXPECT_EQ(selfUpdate, GetParam().selfUpdate);
}

// The cases treat C:\Programmi as the root: a client path under it stays, one outside it moves to
// E:\Tools under its own name, and a server path equal to the client path moves with it. For
// example D:\Mail\x.exe becomes E:\Tools\x.exe for both, while a server path on \\srv\share stays.
// On a share, .. does not climb above \\srv\share. The updater's own entry, matched by exact name
// ignoring case and trailing dots and blanks, downloads to Narvel.new.exe in its folder, while its
// server path keeps the Narvel.exe name.
const PlaceCase kPlaceCases[] = {
    {"OutsideTheRootMovesBesideTheUpdaterWithItsEqualServerPath",
     {"http://h/x.exe", "D:\\Mail\\x.exe", "D:\\Mail\\x.exe"},
     {"", "E:\\Tools\\x.exe", "E:\\Tools\\x.exe", "x.exe"},
     false},
    {"ADifferentServerPathStays",
     {"http://h/x.exe", "D:\\Mail\\x.exe", "\\\\srv\\share\\x.exe"},
     {"", "E:\\Tools\\x.exe", "\\\\srv\\share\\x.exe", "x.exe"},
     false},
    {"UnderTheRootStaysWhereverTheUpdaterIs",
     {"http://h/x.exe", "C:\\Programmi\\Filtro\\x.exe", "C:\\Programmi\\Filtro\\x.exe"},
     {"", "C:\\Programmi\\Filtro\\x.exe", "C:\\Programmi\\Filtro\\x.exe", "x.exe"},
     false},
    // Paths are judged as the system would open them.
    {"TheRootInAnyLetterCaseIsTheRoot",
     {"http://h/x.exe", "c:\\PROGRAMMI\\Filtro\\x.exe", "c:\\programmi\\filtro\\X.EXE"},
     {"", "c:\\PROGRAMMI\\Filtro\\x.exe", "c:\\PROGRAMMI\\Filtro\\x.exe", "x.exe"},
     false},
    {"AFolderThatOnlyBeginsLikeTheRootIsOutsideIt",
     {"http://h/x.exe", "C:\\ProgrammiX\\x.exe", "C:\\ProgrammiX\\x.exe"},
     {"", "E:\\Tools\\x.exe", "E:\\Tools\\x.exe", "x.exe"},
     false},
    {"DotDotClimbsOutOfTheRoot",
     {"http://h/x.dll", "C:\\Programmi\\..\\Windows\\system32\\x.dll", "C:\\Programmi\\..\\Windows\\system32\\x.dll"},
     {"", "E:\\Tools\\x.dll", "E:\\Tools\\x.dll", "x.dll"},
     false},
    {"SlashesDotsAndRepeatedSeparatorsAreTheSamePath",
     {"http://h/x.exe", "C:/Programmi//Filtro/./Sub/../x.exe", "\\\\srv\\share\\..\\..\\x.exe"},
     {"", "C:\\Programmi\\Filtro\\x.exe", "\\\\srv\\share\\x.exe", "x.exe"},
     false},
    {"ARelativeServerPathIsTakenFromTheUpdatersFolder",
     {"http://h/x.exe", "C:\\PROGRAMMI\\Filtro\\x.exe", "s\\x.exe"},
     {"", "C:\\PROGRAMMI\\Filtro\\x.exe", "E:\\Tools\\s\\x.exe", "x.exe"},
     false},
    {"ANameWithoutFolderGoesBesideTheUpdater", {"http://h/x", "x.dat", "x.dat"},
     {"", "E:\\Tools\\x.dat", "E:\\Tools\\x.dat", "x.dat"}, false},
    {"NoServerPathMeansNoSharedCopy", {"http://h/x", "D:\\a\\x.dat", ""},
     {"", "E:\\Tools\\x.dat", "E:\\Tools\\x.dat", "x.dat"}, false},
    {"NoClientPathStaysEmpty", {"http://h/x", "", "\\\\srv\\s\\x"}, {"", "", "\\\\srv\\s\\x", ""}, false},
    {"TheUpdaterItselfDownloadsBesideItselfAndKeepsItsServerPath",
     {"http://h/Narvel.exe", "C:\\Programmi\\Vorna\\Narvel.exe", "\\\\srv\\share\\Narvel.exe"},
     {"", "C:\\Programmi\\Vorna\\Narvel.new.exe", "\\\\srv\\share\\Narvel.exe", "Narvel.exe"},
     true},
    {"TheUpdaterElsewhereIsRelocatedFirst",
     {"http://h/Narvel.exe", "D:\\x\\Narvel.exe", "D:\\x\\Narvel.exe"},
     {"", "E:\\Tools\\Narvel.new.exe", "E:\\Tools\\Narvel.exe", "Narvel.exe"},
     true},
    // The system opens narvel.exe and "Narvel.exe." as Narvel.exe.
    {"TheUpdaterInAnyLetterCase", {"http://h/n", "D:\\x\\narvel.EXE", "D:\\x\\narvel.EXE"},
     {"", "E:\\Tools\\Narvel.new.exe", "E:\\Tools\\narvel.EXE", "narvel.EXE"}, true},
    {"TheUpdaterWithTrailingDots", {"http://h/n", "D:\\x\\Narvel.exe. .", ""},
     {"", "E:\\Tools\\Narvel.new.exe", "E:\\Tools\\Narvel.exe", "Narvel.exe"}, true},
    // Only the exact name: a name that holds it is another file.
    {"ANameHoldingTheUpdatersIsAnotherFile", {"http://h/n", "D:\\x\\MyNarvel.exe", "D:\\x\\MyNarvel.exe"},
     {"", "E:\\Tools\\MyNarvel.exe", "E:\\Tools\\MyNarvel.exe", "MyNarvel.exe"}, false},
    {"AFolderNamedLikeTheUpdaterIsNotIt",
     {"http://h/n", "C:\\Programmi\\Narvel.exe\\x.dat", "C:\\Programmi\\Narvel.exe\\x.dat"},
     {"", "C:\\Programmi\\Narvel.exe\\x.dat", "C:\\Programmi\\Narvel.exe\\x.dat", "x.dat"}, false},
    {"TheUpdatersBackupIsAnotherFile", {"http://h/n", "D:\\x\\Narvel.exe.old", ""},
     {"", "E:\\Tools\\Narvel.exe.old", "E:\\Tools\\Narvel.exe.old", "Narvel.exe.old"}, false},
};

// Each case's name becomes its test name, so names must be unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PlaceEntry, ::testing::ValuesIn(kPlaceCases),
                         [](const auto& param) { return std::string(param.param.name); });

class ReadingTheTable : public ::testing::Test {
 protected:
  // Fills the three keys of entry i with a two-digit number: i = 4 gives RemotePath04, with client
  // and server paths both C:\Programmi\V\f04, under the root.
  void set(int i, const std::string& remote) {
    const auto n = std::string(i < 10 ? "0" : "") + std::to_string(i);
    store.values["Narvel/RemotePath" + n] = remote;
    store.values["Narvel/ClientPath" + n] = "C:\\Programmi\\V\\f" + n;
    store.values["Narvel/ServerPath" + n] = "C:\\Programmi\\V\\f" + n;
  }
  MapProfileStore store;
};

// With no RemotePath01 the table is empty, the updater is not flagged, and only Narvel.ini in the
// given folder was read.
TEST_F(ReadingTheTable, NoFirstEntryMeansNoOperations) {
  const auto table = readEntryTable(store, "E:\\Tools");
  EXPECT_TRUE(table.entries.empty());
  EXPECT_FALSE(table.selfUpdate);
  EXPECT_EQ(store.paths, std::set<std::string>{"E:\\Tools\\Narvel.ini"});
}

// Entry 3 is never set, so entry 4 is not read although it is.
TEST_F(ReadingTheTable, TheListEndsAtTheFirstEmptyRemotePath) {
  set(1, "http://h/1");
  set(2, "http://h/2");
  set(4, "http://h/4");
  const auto table = readEntryTable(store, "E:\\Tools");
  ASSERT_EQ(table.entries.size(), 2U);
  EXPECT_EQ(table.entries[1].RemotePath, "http://h/2");
  EXPECT_EQ(table.entries[1].ClientPath, "C:\\Programmi\\V\\f02");
}

// 31 entries are set but reading stops after 30, and reading never writes to the store.
TEST_F(ReadingTheTable, AllThirtyEntriesAndNoMore) {
  for (int i = 1; i <= 31; ++i) set(i, "http://h/" + std::to_string(i));
  const auto table = readEntryTable(store, "E:\\Tools");
  ASSERT_EQ(table.entries.size(), 30U);
  EXPECT_EQ(table.entries[29].RemotePath, "http://h/30");
  EXPECT_EQ(store.writes, 0);
}

}  // namespace
}  // namespace vorna::narvel::testing
