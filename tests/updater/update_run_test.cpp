#include <gtest/gtest.h>

#include "core/self_update_script.h"
#include "core/update_run.h"
#include "narvel_fakes.h"

namespace vorna::narvel::testing {
namespace {

constexpr clock::LocalTime kOld{2026, 1, 1, 8, 0, 0, 4};
constexpr clock::LocalTime kNew{2026, 1, 1, 8, 0, 1, 4};

class StubClock final : public clock::Clock {
 public:
  clock::LocalTime localNow() const override { return {2026, 6, 1, 12, 0, 0, 1}; }
};

const std::string kFolder = "E:\\Tools";
const std::string kFilter = "E:\\Tools\\VORNA.exe";
const std::string kData = "E:\\Tools\\VORNA.DAT";
const std::string kSharedFilter = "S:\\share\\VORNA.exe";
const std::string kLog = "E:\\Tools\\Narvel.LOG";

class Run : public ::testing::Test {
 protected:
  // Entry 1 the filter with a shared copy, entry 2 a data file without one.
  void SetUp() override {
    table.entries = {{"http://127.0.0.1/VORNA.exe", kFilter, kSharedFilter}, {"http://127.0.0.1/VORNA.DAT", kData, kData}};
    http.replies["http://127.0.0.1/VORNA.exe"] = {200, "OK", "new filter"};
    http.replies["http://127.0.0.1/VORNA.DAT"] = {200, "OK", "new data"};
  }

  RunEnd run() { return updateRun.Avvia_Aggiornamento(); }
  std::vector<std::string> lineTexts() const {
    std::vector<std::string> texts;
    for (const auto& line : list.lines()) texts.push_back(line.substr(std::string("01/06/2026 - 12:00:00 - ").size()));
    return texts;
  }
  bool listed(const std::string& text) const {
    const auto texts = lineTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  EntryTable table;
  MemoryFiles files;
  ScriptedHttp http;
  FakeDialUp dialUp;
  RecordingLauncher launcher;
  RecordingView view;
  StubClock clock;
  FakeSteadyClock steady;
  ClockWaiter waiter{steady};
  ErrorReporter reporter{files, clock, view, kLog};
  OperationsList list{clock, Texts(Language::English), nullptr};
  UpdateRun updateRun{table, kFolder, list, {files, http, dialUp, launcher, view, reporter, steady, waiter}};
};

TEST_F(Run, ANewerSharedCopyReplacesTheLocalFileWithoutADownload) {
  files.put(kFilter, "old filter", kOld);
  files.put(kSharedFilter, "shared filter", kNew);
  EXPECT_EQ(run(), RunEnd::EndProgram);
  EXPECT_EQ(files.bytes(kFilter), "shared filter");
  EXPECT_EQ(files.bytes(kFilter + ".old"), "old filter");
  EXPECT_EQ(http.requested, std::vector<std::string>{"http://127.0.0.1/VORNA.DAT"});
  EXPECT_TRUE(listed("Aggiornamento effettuato tramite server"));
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
}

TEST_F(Run, AnOlderOrEqualSharedCopyIsBackedUpAndReplacedByTheDownload) {
  for (auto shared : {kOld, kNew}) {
    files.put(kFilter, "old filter", kNew);
    files.put(kSharedFilter, "shared filter", shared);
    run();
    EXPECT_EQ(files.bytes(kFilter), "new filter");
    EXPECT_EQ(files.bytes(kFilter + ".old"), "old filter");
    EXPECT_EQ(files.bytes(kSharedFilter), "new filter");
    EXPECT_EQ(files.bytes(kSharedFilter + ".old"), "shared filter");
  }
  EXPECT_FALSE(listed("Aggiornamento effettuato tramite server"));
}

TEST_F(Run, MissingFilesAreCreatedWithoutBackupsAndTheFirstProgramRestarts) {
  EXPECT_EQ(run(), RunEnd::EndProgram);
  EXPECT_EQ(files.bytes(kFilter), "new filter");
  EXPECT_EQ(files.bytes(kSharedFilter), "new filter");
  EXPECT_EQ(files.bytes(kData), "new data");
  for (const auto& path : {kFilter, kSharedFilter, kData}) EXPECT_FALSE(files.exists(path + ".old")) << path;
  EXPECT_FALSE(files.exists(kData + ".download"));
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
  EXPECT_EQ(lineTexts().back(), "Aggiornamento terminato");
  EXPECT_EQ(view.busyStates, (std::vector<bool>{true, false}));
  EXPECT_EQ(view.lastProgress, (std::pair<std::uint64_t, std::uint64_t>{8, 8}));
  EXPECT_TRUE(view.errors.empty());
}

TEST_F(Run, StateLinesOfTheSecondDownloadAreSuppressed) {
  run();
  const auto texts = lineTexts();
  const std::vector<std::string> expected{
      "Looking up IP address of specified computer. (1)", "Got the IP address of specified computer. (2)",
      "Connecting to computer. (3)",                     "Connected to computer. (4)",
      "Sending request to host computer. (5)",           "Sent the request. (6)",
      "Receiving a response from computer. (7)",          "Received a response from computer. (8)",
      "Request completed and data received. (12)",       "Aggiornamento terminato"};
  EXPECT_EQ(texts, expected);
}

// Failures that must leave the local file whole, each reported with its own number.
struct FailedDownload {
  const char* name;
  Reply reply;
  const char* box;
};
void PrintTo(const FailedDownload& failure, std::ostream* out) { *out << failure.name; }

class FailedDownloads : public Run, public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(FailedDownloads, LeaveTheLocalFileAndTheSharedCopyAsTheyWereAndTheRunGoesOn) {
  http.replies["http://127.0.0.1/VORNA.exe"] = GetParam().reply;
  files.put(kFilter, "old filter", kNew);
  files.put(kSharedFilter, "shared filter", kOld);
  EXPECT_EQ(run(), RunEnd::EndProgram);
  EXPECT_EQ(files.bytes(kFilter), "old filter");
  EXPECT_EQ(files.bytes(kFilter + ".old"), "old filter");
  EXPECT_EQ(files.bytes(kSharedFilter), "shared filter");
  EXPECT_FALSE(files.exists(kFilter + ".download"));
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0], std::string(GetParam().box) + "\r\nRoutine: Aggiorna_Da_Internet");
  EXPECT_EQ(files.bytes(kLog), "2026/06/01-12:00:00 - " + std::string(GetParam().box).replace(
                                                               std::string(GetParam().box).find(' '), 1, " - ") +
                                   " - Aggiorna_Da_Internet\r\n");
  EXPECT_EQ(files.bytes(kData), "new data");  // the next entry still comes
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedDownloads,
    ::testing::Values(
        FailedDownload{"NotFound", {404, "Not Found", "no such file"},
                       "404 HTTP status 404 Not Found (http://127.0.0.1/VORNA.exe)"},
        FailedDownload{"ServerError", {500, "Internal Server Error", "oops"},
                       "500 HTTP status 500 Internal Server Error (http://127.0.0.1/VORNA.exe)"},
        FailedDownload{"CutShort", {200, "OK", "new filter", true, 4},
                       "62 Transfer cut short: 4 of 10 bytes received (http://127.0.0.1/VORNA.exe)"},
        FailedDownload{"NoServer", {0, "", "", false, std::string::npos, 12029},
                       "12029 The server name could not be resolved. (http://127.0.0.1/VORNA.exe)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Run, ADownloadThatCannotBeWrittenIsReportedAndKeepsTheOldFile) {
  files.put(kData, "old data", kOld);
  files.failWrites.insert(kData + ".download");
  run();
  EXPECT_EQ(files.bytes(kData), "old data");
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0], "5 Access is denied. (E:\\Tools\\VORNA.DAT.download)\r\nRoutine: Aggiorna_Da_Internet");
}

TEST_F(Run, ALineDialledByTheDownloadIsHungUpOneUpBeforeStays) {
  struct Case {
    bool upBefore;
    bool failing;
    std::vector<std::uintptr_t> hungUp;
  };
  for (const auto& c : {Case{false, false, {7, 7}}, Case{true, false, {}}, Case{false, true, {7, 7}}}) {
    FakeDialUp line;
    if (c.upBefore) line.up = {{7, "Provider"}};
    http.onGet = [&] { line.up = {{7, "Provider"}}; };  // the download dials
    if (c.failing) http.replies["http://127.0.0.1/VORNA.DAT"].status = 404;
    RecordingView box;
    ErrorReporter errors{files, clock, box, kLog};
    UpdateRun lineRun{table, kFolder, list, {files, http, line, launcher, view, errors, steady, waiter}};
    lineRun.Avvia_Aggiornamento();
    EXPECT_EQ(line.hungUp, c.hungUp) << c.upBefore << c.failing;
    EXPECT_EQ(lineRun.dialUpName(), c.upBefore ? "Provider" : "");
  }
}

TEST_F(Run, WithoutTheRemoteAccessLibraryNothingIsDownloaded) {
  dialUp.missingLibrary = true;
  run();
  EXPECT_TRUE(http.requested.empty());
  ASSERT_EQ(view.errors.size(), 2U);
  EXPECT_EQ(view.errors[0],
            "126 The specified module could not be found. (RasApi32.dll)\r\nRoutine: Aggiorna_Da_Internet");
  EXPECT_EQ(lineTexts().back(), "Aggiornamento terminato");
}

TEST_F(Run, DownloadsWaitASecondBeforeAndAfterTheHangUpAndTheEndFiveSeconds) {
  run();
  EXPECT_EQ(waiter.total, std::chrono::seconds(2 + 2 + 5));
}

TEST_F(Run, TheSelfUpdateEndsWithTheScriptAndRestartsNothing) {
  table.entries = {{"http://127.0.0.1/VORNA.exe", kFilter, kFilter},
                   {"http://127.0.0.1/Narvel.exe", "E:\\Tools\\Narvel.new.exe", "E:\\Tools\\Narvel.exe"}};
  table.selfUpdate = true;
  http.replies["http://127.0.0.1/Narvel.exe"] = {200, "OK", "new updater"};
  files.put("E:\\Tools\\Narvel.exe", "running updater", kNew);
  EXPECT_EQ(run(), RunEnd::EndProgram);
  EXPECT_EQ(files.bytes("E:\\Tools\\Narvel.new.exe"), "new updater");
  EXPECT_EQ(files.bytes("E:\\Tools\\Narvel.exe"), "running updater");
  EXPECT_EQ(files.bytes("E:\\Tools\\Narvel.bat"), selfUpdateScript());
  EXPECT_EQ(launcher.scripts, std::vector<std::string>{"E:\\Tools\\Narvel.bat in E:\\Tools"});
  EXPECT_TRUE(launcher.programs.empty());
}

TEST_F(Run, NoEntriesWritesOnlyTheClosingLineAndStartsNothing) {
  table.entries.clear();
  EXPECT_EQ(run(), RunEnd::EndProgram);
  EXPECT_EQ(lineTexts(), std::vector<std::string>{"Aggiornamento terminato"});
  EXPECT_EQ(waiter.total, std::chrono::seconds(5));
  EXPECT_TRUE(launcher.programs.empty());
  EXPECT_EQ(dialUp.enumerations, 0);
}

TEST_F(Run, AFailedCopyStopsTheRunWithoutClosingLineOrRestart) {
  files.put(kFilter, "old filter", kNew);
  files.failWrites.insert(kFilter + ".old");
  EXPECT_EQ(run(), RunEnd::Stopped);
  EXPECT_TRUE(http.requested.empty());
  EXPECT_FALSE(listed("Aggiornamento terminato"));
  EXPECT_TRUE(launcher.programs.empty());
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0], "5 Access is denied. (E:\\Tools\\VORNA.exe)\r\nRoutine: Avvia_Aggiornamento");
  EXPECT_EQ(view.busyStates, (std::vector<bool>{true, false}));
}

TEST_F(Run, AFailureTakingTheSharedCopyIsReportedAndTheEntryDownloaded) {
  files.put(kFilter, "old filter", kOld);
  files.put(kSharedFilter, "shared filter", kNew);
  files.failWrites.insert(kFilter);  // the copy over the local file fails
  EXPECT_FALSE(updateRun.Controllo_Server(1));
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0], "5 Access is denied. (E:\\Tools\\VORNA.exe)\r\nRoutine: Controllo_Server");
  EXPECT_EQ(files.bytes(kFilter), "old filter");
}

}  // namespace
}  // namespace vorna::narvel::testing
