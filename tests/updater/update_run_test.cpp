/*
 * Drives a whole UpdateRun::Avvia_Aggiornamento through the fakes, with no disk, network or
 * window. The Run fixture sets up two entries, a signed release manifest and server replies, then
 * wires every fake into UpdateRun through its ports. Each test changes one part of that setup. It
 * then checks file contents, the URLs requested, the list's lines, the one error box, the log
 * lines, the dial-up hang-ups, the alarm settings and which program was started afterwards.
 */
#include "core/update_run.h"

#include <gtest/gtest.h>

#include "core/self_update_script.h"
#include "narvel_fakes.h"

namespace vorna::narvel::testing {
namespace {

using namespace std::chrono_literals;

// Two time stamps one second apart. Local files stamped kNew are never older than a shared copy
// stamped kOld, so a shared copy is taken only when a test makes the local file older.
constexpr clock::LocalTime kOld{2026, 1, 1, 8, 0, 0, 4};
constexpr clock::LocalTime kNew{2026, 1, 1, 8, 0, 1, 4};

class StubClock final : public clock::Clock {
 public:
  // Every line gets the same stamp, so lineTexts can cut a fixed-length prefix.
  clock::LocalTime localNow() const override { return {2026, 6, 1, 12, 0, 0, 1}; }
};

const std::string kFolder = "E:\\Tools";
const std::string kFilter = "E:\\Tools\\VORNA.exe";
const std::string kData = "E:\\Tools\\VORNA.DAT";
const std::string kShared = "S:\\share\\";
const std::string kSharedFilter = "S:\\share\\VORNA.exe";
const std::string kLog = "E:\\Tools\\Narvel.LOG";
const std::string kFilterUrl = "http://127.0.0.1/rel/VORNA.exe";
const std::string kDataUrl = "http://127.0.0.1/rel/VORNA.DAT";
const std::string kManifestUrl = "http://127.0.0.1/rel/Narvel.manifest";
// The release manifest, version 1.0.0, names both files with their new bytes, so matching
// downloads pass verification.
const std::string kRelease = signedManifest("1.0.0", {{"VORNA.exe", "new filter"}, {"VORNA.DAT", "new data"}});

class Run : public ::testing::Test {
 protected:
  // Entry 1 the filter with a shared copy, entry 2 a data file without one; the release
  // on the web holds both, with its signed manifest.
  void SetUp() override {
    // Each entry holds the URL, the local path, the shared path and the name. The data entry's
    // shared path is its own local path.
    table.entries = {{kFilterUrl, kFilter, kSharedFilter, "VORNA.exe"}, {kDataUrl, kData, kData, "VORNA.DAT"}};
    // The manifest URL sits beside the first entry's file on the server.
    http.replies[kManifestUrl] = {200, "OK", kRelease};
    http.replies[kFilterUrl] = {200, "OK", "new filter"};
    http.replies[kDataUrl] = {200, "OK", "new data"};
    // Both local files are stamped kNew, so no shared copy counts as newer unless a test changes
    // that.
    files.put(kFilter, "old filter", kNew);
    files.put(kData, "old data", kNew);
  }

  void run() { updateRun.Avvia_Aggiornamento(); }
  std::vector<std::string> lineTexts() const {
    std::vector<std::string> texts;
    // Removes the fixed stamp prefix, 24 characters long, from every line.
    for (const auto& line : list.lines()) texts.push_back(line.substr(std::string("01/06/2026 - 12:00:00 - ").size()));
    return texts;
  }
  // The lines after the HTTP states: the manifest's, the run's own, the summary.
  std::vector<std::string> runLines() const {
    auto texts = lineTexts();
    // HTTP state lines end in ")" and contain ". (", as in "Connected to computer. (4)". Run lines
    // such as "download cut short (4 of 10 bytes)" do not contain ". (", so they stay.
    std::erase_if(texts, [](const std::string& line) { return line.ends_with(")") && line.find(". (") != std::string::npos; });
    return texts;
  }
  bool listed(const std::string& text) const {
    const auto texts = lineTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    if (!files.exists(kLog)) return lines;
    const auto log = files.bytes(kLog);
    // Splits the log at each CRLF; a piece with no CRLF after it is not returned.
    for (std::size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2)
      lines.push_back(log.substr(at, end - at));
    return lines;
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
  FakeCrypto crypto;
  ManualAlarm alarm;
  ErrorReporter reporter{files, clock, view, kLog};
  OperationsList list{clock, Texts(Language::English), nullptr};
  // Declared after every fake it refers to, so those members are built before UpdateRun takes
  // references to them.
  UpdateRun updateRun{table, kFolder, list,
                      {files, http, dialUp, launcher, view, reporter, steady, waiter, crypto, alarm}};
};

TEST_F(Run, ASignedReleaseReplacesEveryFilePassesItOnAndTheFilterRunsAgain) {
  run();
  // The local file is backed up as ".old" before being replaced. The data entry's shared path is
  // its own file, so only the filter is copied to the shared folder.
  EXPECT_EQ(files.bytes(kFilter), "new filter");
  EXPECT_EQ(files.bytes(kFilter + ".old"), "old filter");
  EXPECT_EQ(files.bytes(kData), "new data");
  EXPECT_EQ(files.bytes(kSharedFilter), "new filter");
  EXPECT_EQ(files.bytes(kShared + "Narvel.manifest"), kRelease) << "the other computers can prove it in turn";
  EXPECT_FALSE(files.exists(kData + ".download"));
  // The manifest is fetched first; files are downloaded only after it has been verified.
  EXPECT_EQ(http.requested, (std::vector<std::string>{kManifestUrl, kFilterUrl, kDataUrl}));
  EXPECT_EQ(runLines(), (std::vector<std::string>{"Signed manifest of version 1.0.0 verified", "VORNA.exe: updated",
                                                  "VORNA.DAT: updated", "Aggiornamento terminato"}));
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
  EXPECT_TRUE(view.errors.empty());
  EXPECT_EQ(view.busyStates, (std::vector<bool>{true, false}));
  // The last transfer was "new data": 8 of 8 announced bytes.
  EXPECT_EQ(view.lastProgress, (std::pair<std::uint64_t, std::uint64_t>{8, 8}));
}

TEST_F(Run, StateLinesAreWrittenOnceForAllTheRunsTransfers) {
  run();
  const auto texts = lineTexts();
  // Three transfers each report states 1 to 8 and 12, yet each state is written once, and only at
  // the start.
  const std::vector<std::string> states{
      "Looking up IP address of specified computer. (1)", "Got the IP address of specified computer. (2)",
      "Connecting to computer. (3)",                     "Connected to computer. (4)",
      "Sending request to host computer. (5)",           "Sent the request. (6)",
      "Receiving a response from computer. (7)",          "Received a response from computer. (8)",
      "Request completed and data received. (12)"};
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 9), states);
}

// What the manifest and the server do to the filter's file, entry 01 and the only one.
struct ManifestCase {
  const char* name;
  // An empty manifest means the server answers 404 for it.
  std::string manifest;                  // "": none on the server
  Reply reply;                           // the file's
  std::optional<VersionNumber> installed;
  const char* filter;                    // the file afterwards
  std::vector<std::string> lines;        // the run's lines
  std::vector<std::string> errors;       // the one box's errors
};
void PrintTo(const ManifestCase& c, std::ostream* out) { *out << c.name; }

const std::string kFilterLine = signedManifest("1.0.0", {{"VORNA.exe", "new filter"}});
const std::string kNotDone = "Upgrade finished with errors";
const std::string kNotPerformed = "Upgrade not performed";
const std::string kVerified = "Signed manifest of version 1.0.0 verified";
const std::string kUpdated = "VORNA.exe: updated";
const std::string kMismatch = "VORNA.exe: not updated, does not match the signed manifest";
const std::string kMismatchBox = "321 Does not match the signed manifest (";
const std::string kNotTrusted = "Manifest not valid or not signed by the maker: no file replaced";

// A line changed after signing: its file's size.
std::string forged(std::string text) {
  // Changes the first digit of the first file line's size; for "file 10 ..." this gives "file 90
  // ...". The text no longer matches its signature.
  text[text.find("\nfile ") + 6] = '9';
  return text;
}

// The rows show the rules: the file must match the manifest's size and hash, with or without an
// announced length. A manifest of the installed version still installs, but an older one replaces
// nothing. A forged, malformed or missing manifest ends the run before any file is fetched.
const ManifestCase kManifestCases[] = {
    {"Good", kFilterLine, {200, "OK", "new filter"}, {}, "new filter", {kVerified, kUpdated, "Aggiornamento terminato"}, {}},
    {"NoContentLengthButTheRightBytes", kFilterLine, {200, "OK", "new filter", false}, {}, "new filter",
     {kVerified, kUpdated, "Aggiornamento terminato"}, {}},
    {"SameVersionAsInstalled", kFilterLine, {200, "OK", "new filter"}, VersionNumber{1, 0, 0}, "new filter",
     {kVerified, kUpdated, "Aggiornamento terminato"}, {}},
    {"WrongHash", kFilterLine, {200, "OK", "NEW FILTER"}, {}, "old filter", {kVerified, kMismatch, kNotDone},
     {kMismatchBox}},
    {"WrongSize", kFilterLine, {200, "OK", "new filter!"}, {}, "old filter", {kVerified, kMismatch, kNotDone},
     {kMismatchBox}},
    {"ShorterWithoutLength", kFilterLine, {200, "OK", "new", false}, {}, "old filter", {kVerified, kMismatch, kNotDone},
     {kMismatchBox}},
    {"AnEmptyNoContentReply", kFilterLine, {204, "No Content", ""}, {}, "old filter", {kVerified, kMismatch, kNotDone},
     {kMismatchBox}},
    {"APortalPageWithoutLength", kFilterLine, {200, "OK", "<html>Sign in to the network to go on</html>", false}, {},
     "old filter", {kVerified, kMismatch, kNotDone}, {kMismatchBox}},
    {"NotNamed", signedManifest("1.0.0", {{"VORNA.DAT", "new filter"}}), {200, "OK", "new filter"}, {}, "old filter",
     {kVerified, "VORNA.exe: not updated, not in the signed manifest", kNotDone},
     {"321 Not in the signed manifest: not installed (VORNA.exe)\r\nRoutine: Avvia_Aggiornamento"}},
    {"BadSignature", forged(kFilterLine), {200, "OK", "new filter"}, {}, "old filter", {kNotTrusted, kNotPerformed},
     {"321 The manifest is not signed with the maker's key (" + kManifestUrl + ")\r\nRoutine: Leggi_Manifesto"}},
    {"NotAManifest", "<html>portal</html>", {200, "OK", "new filter"}, {}, "old filter", {kNotTrusted, kNotPerformed},
     {"321 The manifest is not in its form (" + kManifestUrl + ")\r\nRoutine: Leggi_Manifesto"}},
    {"OlderThanInstalled", kFilterLine, {200, "OK", "new filter"}, VersionNumber{1, 0, 1}, "old filter",
     {"Manifest of a version older than the installed one (1.0.0 < 1.0.1): no file replaced", kNotPerformed},
     {"321 The manifest is of an older version than the one installed (1.0.0 < 1.0.1) (" + kManifestUrl +
      ")\r\nRoutine: Leggi_Manifesto"}},
    {"Missing", "", {200, "OK", "new filter"}, {}, "old filter",
     {"Signed manifest not found: no file replaced", kNotPerformed},
     {"53 No signed manifest could be read: 404 HTTP status 404 Not Found (" + kManifestUrl +
      ")\r\nRoutine: Leggi_Manifesto"}},
};

class ManifestCases : public Run, public ::testing::WithParamInterface<ManifestCase> {};

TEST_P(ManifestCases, OnlyWhatTheMakerSignedIsInstalledAndTheFilterRunsAgainAfterEveryRun) {
  const auto& c = GetParam();
  // The one entry uses the local path as its shared path too, so nothing is passed on.
  table.entries = {{kFilterUrl, kFilter, kFilter, "VORNA.exe"}};
  if (c.manifest.empty()) {
    http.replies[kManifestUrl] = {404, "Not Found", "<html>no</html>"};
  } else {
    http.replies[kManifestUrl] = {200, "OK", c.manifest};
  }
  http.replies[kFilterUrl] = c.reply;
  // Enters an installed version for the version check to compare against.
  if (c.installed) files.versions[kFilter] = *c.installed;
  run();
  EXPECT_EQ(files.bytes(kFilter), c.filter);
  EXPECT_FALSE(files.exists(kFilter + ".download"));
  EXPECT_EQ(runLines(), c.lines);
  ASSERT_EQ(view.errors.size(), c.errors.empty() ? 0U : 1U) << "one box for the whole run";
  for (const auto& error : c.errors) EXPECT_TRUE(view.errors[0].starts_with(error)) << view.errors[0];
  EXPECT_EQ(logLines().size(), c.errors.size());
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter}) << "mail flows again";
  // When the run is not performed, only the manifest URL is requested.
  if (c.lines.back() == kNotPerformed) {
    EXPECT_EQ(http.requested, std::vector<std::string>{kManifestUrl}) << "nothing fetched without a manifest";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ManifestCases, ::testing::ValuesIn(kManifestCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Failed downloads leave the local file and the shared copy whole, each reported in the
// one box, and the run goes on.
struct FailedDownload {
  const char* name;
  Reply reply;
  const char* box;
  const char* line;
};
void PrintTo(const FailedDownload& failure, std::ostream* out) { *out << failure.name; }

class FailedDownloads : public Run, public ::testing::WithParamInterface<FailedDownload> {};

TEST_P(FailedDownloads, LeaveTheLocalFileAndTheSharedCopyAsTheyWereAndTheRunGoesOn) {
  http.replies[kFilterUrl] = GetParam().reply;
  // The shared copy is older than the local file, so it is not taken; a failed download must also
  // leave it untouched.
  files.put(kSharedFilter, "shared filter", kOld);
  run();
  EXPECT_EQ(files.bytes(kFilter), "old filter");
  EXPECT_EQ(files.bytes(kSharedFilter), "shared filter");
  EXPECT_FALSE(files.exists(kFilter + ".download"));
  EXPECT_FALSE(files.exists(kShared + "Narvel.manifest")) << "nothing passed on, no manifest either";
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0], std::string(GetParam().box) + "\r\nRoutine: Aggiorna_Da_Internet");
  auto logged = std::string(GetParam().box);
  // The log line is the box text with its first space turned into " - ": "404 HTTP ..." becomes
  // "404 - HTTP ...".
  logged.replace(logged.find(' '), 1, " - ");
  EXPECT_EQ(logLines(), std::vector<std::string>{"2026/06/01-12:00:00 - " + logged + " - Aggiorna_Da_Internet"});
  EXPECT_EQ(files.bytes(kData), "new data");  // the next entry still comes
  EXPECT_EQ(runLines(), (std::vector<std::string>{kVerified, GetParam().line, "VORNA.DAT: updated", kNotDone}));
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedDownloads,
    ::testing::Values(
        FailedDownload{"NotFound", {404, "Not Found", "no such file"},
                       "404 HTTP status 404 Not Found (http://127.0.0.1/rel/VORNA.exe)",
                       "VORNA.exe: not updated, the server answered 404"},
        FailedDownload{"ServerError", {500, "Internal Server Error", "oops"},
                       "500 HTTP status 500 Internal Server Error (http://127.0.0.1/rel/VORNA.exe)",
                       "VORNA.exe: not updated, the server answered 500"},
        FailedDownload{"CutShort", {200, "OK", "new filter", true, 4},
                       "62 Transfer cut short: 4 of 10 bytes received (http://127.0.0.1/rel/VORNA.exe)",
                       "VORNA.exe: not updated, download cut short (4 of 10 bytes)"},
        FailedDownload{"NoServer", {0, "", "", false, std::string::npos, 12029},
                       "12029 The server name could not be resolved. (http://127.0.0.1/rel/VORNA.exe)",
                       "VORNA.exe: not updated, server not reachable (error 12029)"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Run, ADownloadThatCannotBeWrittenIsReportedAndKeepsTheOldFile) {
  // The download is written first to the local path with ".download" added, so refusing that path
  // fails the data entry with code 5.
  files.failWrites.insert(kData + ".download");
  run();
  EXPECT_EQ(files.bytes(kData), "old data");
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0], "5 Access is denied. (E:\\Tools\\VORNA.DAT.download)\r\nRoutine: Aggiorna_Da_Internet");
  EXPECT_TRUE(listed("VORNA.DAT: not updated, file error (error 5)"));
}

TEST_F(Run, ErrorsOfOneRunShowInOneBoxAtTheEnd) {
  http.replies[kFilterUrl] = {404, "Not Found", ""};
  http.replies[kDataUrl] = {500, "Internal Server Error", ""};
  run();
  ASSERT_EQ(view.errors.size(), 1U);
  // Two failed entries give one box at the end: two errors separated by a blank line, and one log
  // line each.
  EXPECT_EQ(view.errors[0],
            "404 HTTP status 404 Not Found (http://127.0.0.1/rel/VORNA.exe)\r\nRoutine: Aggiorna_Da_Internet\r\n\r\n"
            "500 HTTP status 500 Internal Server Error (http://127.0.0.1/rel/VORNA.DAT)\r\nRoutine: Aggiorna_Da_Internet");
  EXPECT_EQ(logLines().size(), 2U);
  EXPECT_EQ(lineTexts().back(), kNotDone);
}

TEST_F(Run, ANewerSharedCopyThatMatchesReplacesTheLocalFileWithoutADownload) {
  // The local file is older and the shared copy newer and matching, so it is copied in: the filter
  // URL is never requested, and the local file is still backed up.
  files.put(kFilter, "old filter", kOld);
  files.put(kSharedFilter, "new filter", kNew);
  run();
  EXPECT_EQ(files.bytes(kFilter), "new filter");
  EXPECT_EQ(files.bytes(kFilter + ".old"), "old filter");
  EXPECT_EQ(http.requested, (std::vector<std::string>{kManifestUrl, kDataUrl}));
  EXPECT_EQ(runLines(), (std::vector<std::string>{kVerified, "Aggiornamento effettuato tramite server",
                                                  "VORNA.exe: updated from the shared folder", "VORNA.DAT: updated",
                                                  "Aggiornamento terminato"}));
}

TEST_F(Run, ANewerSharedCopyThatDoesNotMatchIsRefusedAndTheFileDownloaded) {
  files.put(kFilter, "old filter", kOld);
  // The shared copy is newer but its hash differs, so it is refused and the file is downloaded.
  // The proven download then replaces the shared copy, and the refused one is kept as ".old".
  files.put(kSharedFilter, "evil filter", kNew);  // a later time stamp, the wrong bytes
  run();
  EXPECT_EQ(files.bytes(kFilter), "new filter");
  EXPECT_EQ(files.bytes(kSharedFilter), "new filter") << "the proven copy replaces it";
  EXPECT_EQ(files.bytes(kSharedFilter + ".old"), "evil filter");
  EXPECT_FALSE(files.exists(kFilter + ".download"));
  EXPECT_EQ(runLines(), (std::vector<std::string>{
                            kVerified, "VORNA.exe: copy in the shared folder refused, it does not match the signed manifest",
                            "VORNA.exe: updated", "VORNA.DAT: updated", "Aggiornamento terminato"}));
}

TEST_F(Run, WithoutTheWebTheSharedFoldersManifestProvesTheSharedCopies) {
  // With no scripted replies, every request is a transport failure. The shared folder's manifest
  // proves the shared filter, but the data entry has no separate shared copy and its download
  // fails.
  http.replies.clear();  // no network: every request fails
  files.put(kShared + "Narvel.manifest", kRelease, kNew);
  files.put(kFilter, "old filter", kOld);
  files.put(kSharedFilter, "new filter", kNew);
  run();
  EXPECT_EQ(files.bytes(kFilter), "new filter");
  EXPECT_EQ(files.bytes(kData), "old data");
  EXPECT_TRUE(listed(kVerified));
  EXPECT_TRUE(listed("VORNA.exe: updated from the shared folder"));
  ASSERT_EQ(view.errors.size(), 1U) << "only the data file's download, not the web's manifest";
  EXPECT_TRUE(view.errors[0].find("VORNA.DAT") != std::string::npos) << view.errors[0];
}

TEST_F(Run, AForgedManifestInTheSharedFolderProvesNothing) {
  http.replies.clear();
  // The shared manifest's size line is forged, so it proves nothing; the run is not performed, yet
  // the filter is still started.
  files.put(kShared + "Narvel.manifest", forged(kRelease), kNew);
  files.put(kFilter, "old filter", kOld);
  files.put(kSharedFilter, "evil filter", kNew);
  run();
  EXPECT_EQ(files.bytes(kFilter), "old filter");
  EXPECT_EQ(lineTexts().back(), kNotPerformed);
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
}

TEST_F(Run, ASharedFolderThatCannotBeWrittenEndsTheRunAndTheFilterStillRunsAgain) {
  // The local filter is replaced before the copy to the shared folder fails. The run then stops,
  // so the data entry is never reached.
  files.failWrites.insert(kSharedFilter);
  run();
  EXPECT_EQ(files.bytes(kFilter), "new filter");
  EXPECT_EQ(files.bytes(kData), "old data") << "the run ended at the failed copy";
  EXPECT_EQ(runLines(), (std::vector<std::string>{
                            kVerified, "VORNA.exe: updated; not passed to the shared folder (error 5)",
                            "VORNA.DAT: not updated, upgrade stopped before this file", kNotDone}));
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0], "5 Access is denied. (S:\\share\\VORNA.exe)\r\nRoutine: Avvia_Aggiornamento");
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
}

TEST_F(Run, AFailedBackupEndsTheRunWithItsLineAndTheFilterRunsAgain) {
  // The backup is taken before the download, so a refused ".old" target ends the run with only the
  // manifest requested. Busy is still switched off afterwards.
  files.failWrites.insert(kFilter + ".old");
  run();
  EXPECT_EQ(http.requested, std::vector<std::string>{kManifestUrl});
  EXPECT_EQ(runLines(), (std::vector<std::string>{kVerified, "VORNA.exe: not updated, file error (error 5)",
                                                  "VORNA.DAT: not updated, upgrade stopped before this file",
                                                  kNotDone}));
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0], "5 Access is denied. (E:\\Tools\\VORNA.exe)\r\nRoutine: Avvia_Aggiornamento");
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
  EXPECT_EQ(view.busyStates, (std::vector<bool>{true, false}));
}

TEST_F(Run, TheFilterIsStartedOnlyWhenItDoesNotRun) {
  launcher.filterRuns = true;
  run();
  EXPECT_TRUE(launcher.programs.empty());
}

TEST_F(Run, NoEntriesWritesOnlyTheClosingLineAndStartsTheFilterBesideTheUpdater) {
  // With no entries, only the closing line is written, the 5-second pause still happens, and no
  // network or dial-up call is made. VORNA.exe in the updater's own folder is started.
  table.entries.clear();
  run();
  EXPECT_EQ(lineTexts(), std::vector<std::string>{"Aggiornamento terminato"});
  EXPECT_EQ(waiter.total, std::chrono::seconds(5));
  EXPECT_TRUE(http.requested.empty());
  EXPECT_EQ(dialUp.enumerations, 0);
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter}) << "an empty Narvel.ini leaves mail flowing";
}

TEST_F(Run, TheSelfUpdateEndsWithTheScriptBesideTheNewCopyAndTheFilterRunning) {
  const std::string folder = "C:\\Programmi\\V (x86) & Co\\";
  // In a self-update entry the local path is the new copy and the shared path is the running
  // updater. The new bytes go to Narvel.new.exe and the running file is left alone.
  table.entries = {{kDataUrl, kData, kData, "VORNA.DAT"},
                   {"http://127.0.0.1/rel/Narvel.exe", folder + "Narvel.new.exe", folder + "Narvel.exe", "Narvel.exe"}};
  table.selfUpdate = true;
  http.replies[kManifestUrl] = {200, "OK", signedManifest("1.0.0", {{"VORNA.DAT", "new data"}, {"Narvel.exe", "new updater"}})};
  http.replies["http://127.0.0.1/rel/Narvel.exe"] = {200, "OK", "new updater"};
  files.put(folder + "Narvel.exe", "running updater", kNew);
  run();
  EXPECT_EQ(files.bytes(folder + "Narvel.new.exe"), "new updater");
  EXPECT_EQ(files.bytes(folder + "Narvel.exe"), "running updater");
  EXPECT_EQ(files.bytes(folder + "Narvel.bat"), selfUpdateScript());
  // The script is started in the updater's folder, given without its trailing backslash.
  EXPECT_EQ(launcher.scripts, std::vector<std::string>{folder + "Narvel.bat in C:\\Programmi\\V (x86) & Co"});
  // The program started is the first entry's local path.
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kData}) << "entry 01, started as after any run";
}

TEST_F(Run, ASelfUpdateWhoseDownloadFailedStartsNoScriptButTheFilter) {
  table.entries = {{"http://127.0.0.1/rel/Narvel.exe", "E:\\Tools\\Narvel.new.exe", "E:\\Tools\\Narvel.exe",
                    "Narvel.exe"}};
  table.selfUpdate = true;
  http.replies[kManifestUrl] = {200, "OK", signedManifest("1.0.0", {{"Narvel.exe", "new updater"}})};
  // The portal page fails the manifest check, so no new copy exists and no script starts. With no
  // other entry, VORNA.exe beside the updater is started.
  http.replies["http://127.0.0.1/rel/Narvel.exe"] = {200, "OK", "a portal page"};
  run();
  EXPECT_FALSE(files.exists("E:\\Tools\\Narvel.new.exe"));
  EXPECT_TRUE(launcher.scripts.empty());
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter}) << "VORNA.exe beside the updater";
}

TEST_F(Run, CancelEndsTheTransferAndTheRunAndTheFilterRunsAgain) {
  // One byte per piece. The third byte's onPiece cancels, and the fake then ends the transfer as
  // Aborted because cancel aborted the client.
  http.replies[kFilterUrl].piece = 1;
  int pieces = 0;
  http.onPiece = [&] {
    if (http.requested.back() == kFilterUrl && ++pieces == 3) updateRun.cancel();  // from the window's thread
  };
  run();
  EXPECT_GE(http.aborts, 1);
  EXPECT_EQ(files.bytes(kFilter), "old filter");
  EXPECT_FALSE(files.exists(kFilter + ".download"));
  EXPECT_EQ(http.requested, (std::vector<std::string>{kManifestUrl, kFilterUrl})) << "no entry begun after Cancel";
  // Entries not yet done are reported as cancelled rather than requested, the run ends with
  // "Upgrade cancelled", and no box appears.
  EXPECT_EQ(runLines(), (std::vector<std::string>{kVerified, "VORNA.exe: not updated, upgrade cancelled",
                                                  "VORNA.DAT: not updated, upgrade cancelled", "Upgrade cancelled"}));
  EXPECT_TRUE(view.errors.empty()) << "Cancel is not an error";
  EXPECT_EQ(launcher.programs, std::vector<std::string>{kFilter});
}

TEST_F(Run, ATricklingDownloadEndsAtItsTimeLimit) {
  http.replies[kFilterUrl].piece = 1;
  http.onPiece = [&] {
    // Each byte waits 20 s: the bytes arrive at 20, 40 and 60 s, and the fourth would arrive at 80
    // s, past the 61-second limit. So 3 bytes are received.
    if (http.requested.back() == kFilterUrl) steady.advance(20s);  // one byte every twenty seconds
  };
  const auto start = steady.now();
  run();
  EXPECT_EQ(files.bytes(kFilter), "old filter");
  // 60 s, then 61 s once the server announced 10 bytes: the fourth byte comes too late.
  ASSERT_GE(alarm.settings.size(), 4U);
  // Settings 0 and 1 belong to the manifest's fetch. The filter's fetch sets 60 s at its start,
  // then 61 s once 10 bytes are announced.
  EXPECT_EQ(alarm.settings[2] - start, 60s);
  EXPECT_EQ(alarm.settings[3] - start, 61s);
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_EQ(view.errors[0],
            "12002 Download time limit of 61 s passed: 3 bytes received (http://127.0.0.1/rel/VORNA.exe)\r\n"
            "Routine: Aggiorna_Da_Internet");
  EXPECT_TRUE(listed("VORNA.exe: not updated, download time limit passed (61 s)"));
  EXPECT_EQ(files.bytes(kData), "new data") << "the next entry still comes";
}

TEST_F(Run, TheAlarmAbortsATransferThatHangs) {
  http.onGet = [&] {
    // Ringing the alarm inside get aborts the client. The fake's check before the first piece then
    // ends the transfer, which is reported as the time limit.
    if (http.requested.back() == kFilterUrl) alarm.ringNow();  // the time limit passes inside a blocked call
  };
  run();
  EXPECT_EQ(http.aborts, 1);
  EXPECT_EQ(files.bytes(kFilter), "old filter");
  EXPECT_TRUE(listed("VORNA.exe: not updated, download time limit passed (61 s)"));
  EXPECT_EQ(files.bytes(kData), "new data");
}

TEST(DownloadLimit, SixtySecondsAndTheAnnouncedLengthAtTenKilobytesASecond) {
  const DownloadLimit limit;
  // The limit is 60 s plus one second for each started 10240 bytes: 1 byte and 10240 bytes give 61
  // s, 10241 bytes give 62 s, and 10 MiB adds 1024 s.
  EXPECT_EQ(limit.forLength(std::nullopt), 60s);
  EXPECT_EQ(limit.forLength(0), 60s);
  EXPECT_EQ(limit.forLength(1), 61s);
  EXPECT_EQ(limit.forLength(10240), 61s);
  EXPECT_EQ(limit.forLength(10241), 62s);
  EXPECT_EQ(limit.forLength(10 * 1024 * 1024), 60s + 1024s);
}

TEST(ManifestUrl, LiesBesideTheFileTheUrlNames) {
  // The last path segment is replaced by Narvel.manifest; the query and fragment are dropped. A
  // URL with no path gets "/", and a trailing slash keeps the whole path.
  EXPECT_EQ(manifestUrlBeside("http://h/rel/VORNA.exe"), "http://h/rel/Narvel.manifest");
  EXPECT_EQ(manifestUrlBeside("http://h:8080/VORNA.exe?x=/y#z"), "http://h:8080/Narvel.manifest");
  EXPECT_EQ(manifestUrlBeside("http://h"), "http://h/Narvel.manifest");
  EXPECT_EQ(manifestUrlBeside("https://h/a/b/"), "https://h/a/b/Narvel.manifest");
}

TEST_F(Run, ALineDialledByTheDownloadIsHungUpOneUpBeforeStays) {
  struct Case {
    bool upBefore;
    bool failing;
    std::vector<std::uintptr_t> hungUp;
  };
  // The manifest's fetch, then the two downloads.
  for (const auto& c : {Case{false, false, {7, 7, 7}}, Case{true, false, {}}, Case{false, true, {7, 7, 7}}}) {
    FakeDialUp line;
    if (c.upBefore) line.up = {{7, "Provider"}};
    // The callback captures line by reference and is replaced on every round, so it never outlives
    // the line it brings up.
    http.onGet = [&] { line.up = {{7, "Provider"}}; };  // the download dials
    if (c.failing) http.replies[kDataUrl].status = 404;
    RecordingView box;
    ErrorReporter errors{files, clock, box, kLog};
    UpdateRun lineRun{table, kFolder, list, {files, http, line, launcher, view, errors, steady, waiter, crypto, alarm}};
    lineRun.Avvia_Aggiornamento();
    EXPECT_EQ(line.hungUp, c.hungUp) << c.upBefore << c.failing;
    EXPECT_EQ(lineRun.dialUpName(), c.upBefore ? "Provider" : "");
  }
}

TEST_F(Run, WithoutTheRemoteAccessLibraryNothingIsDownloaded) {
  // A failed enumeration of connections stops the run before any request. The box nests code 126
  // and the library name inside error 53.
  dialUp.missingLibrary = true;
  run();
  EXPECT_TRUE(http.requested.empty());
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_TRUE(view.errors[0].starts_with("53 No signed manifest could be read: 126 The specified module could not be "
                                         "found. (RasApi32.dll)"))
      << view.errors[0];
  EXPECT_EQ(lineTexts().back(), kNotPerformed);
}

TEST_F(Run, DownloadsWaitASecondBeforeAndAfterTheHangUpAndTheEndFiveSeconds) {
  run();
  // With the fixture's entries, the waits add up to 2 + 2 + 5 seconds.
  EXPECT_EQ(waiter.total, std::chrono::seconds(2 + 2 + 5));
}

TEST_F(Run, AFailureTakingTheSharedCopyIsReportedAndTheEntryDownloaded) {
  files.put(kFilter, "old filter", kOld);
  files.put(kSharedFilter, "new filter", kNew);
  // Refusing the ".download" path fails the copy from the shared folder first, under
  // Controllo_Server. The download that follows writes the same path, so it fails too and the
  // local file stays old.
  files.failWrites.insert(kFilter + ".download");  // the copy beside the local file fails
  run();
  ASSERT_EQ(view.errors.size(), 1U);
  EXPECT_TRUE(view.errors[0].starts_with("5 Access is denied. (E:\\Tools\\VORNA.exe.download)\r\nRoutine: Controllo_Server"))
      << view.errors[0];
  EXPECT_NE(view.errors[0].find("Routine: Aggiorna_Da_Internet"), std::string::npos) << "then downloaded";
  EXPECT_EQ(files.bytes(kFilter), "old filter");
}

}  // namespace
}  // namespace vorna::narvel::testing
