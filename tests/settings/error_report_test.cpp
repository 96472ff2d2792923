/*
 * Checks that ErrorReporter appends one timestamped line per error to VORNA.LOG and shows a box,
 * and that ErrorBoxGate lets only one error box stand at a time. The reporter writes through the
 * real file system into the temporary folder, takes its stamps from a fixed clock and shows boxes
 * through recording dialogs. report returns whether the log line was written, while appendLog only
 * logs. The gate admits a box only after the previous one was closed, and notes in it how many
 * errors arrived in the meantime.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "settings/error_box_gate.h"
#include "settings/error_report.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

using namespace settings;

class ErrorReport : public ::testing::Test {
 protected:
  TempFolder folder;
  fs::StdFileSystem files;
  // Only the first six fields of the clock value appear in the logged stamp.
  FixedClock clock{{2026, 3, 7, 9, 5, 2, 6}};
  RecordingDialogs dialogs;
  ErrorReporter reporter{files, clock, dialogs, folder.programFolder()};
};

TEST_F(ErrorReport, FirstReportCreatesTheLogWithOneLine) {
  // Each line is the stamp, the error number, the description and the routine text, joined by " -
  // " and ended by CRLF.
  EXPECT_TRUE(reporter.report({10060, "Connection timed out"},
                              "POP_Connect (WSKP) 10060 Connection timed out POP_Connect = WSKP.Connect"));
  EXPECT_EQ(folder.read("VORNA.LOG"),
            "2026/03/07-09:05:02 - 10060 - Connection timed out - "
            "POP_Connect (WSKP) 10060 Connection timed out POP_Connect = WSKP.Connect\r\n");
}

TEST_F(ErrorReport, ReportsAppendInOrderAndRoutineTextStandsAsItIs) {
  reporter.report({5, "Invalid procedure call"}, "first - with dashes");
  clock.set({2026, 12, 31, 23, 59, 59, 4});
  // A negative number is logged with its sign, and the dashes inside the routine text are written
  // unchanged.
  reporter.report({-2147467259, "Automation error"}, "second");
  EXPECT_EQ(folder.read("VORNA.LOG"),
            "2026/03/07-09:05:02 - 5 - Invalid procedure call - first - with dashes\r\n"
            "2026/12/31-23:59:59 - -2147467259 - Automation error - second\r\n");
}

TEST_F(ErrorReport, BoxShowsNumberDescriptionAndRoutine) {
  reporter.report({9, "Subscript out of range"}, "Errore 9 Subscript out of range in Main");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  const auto& box = dialogs.shown.front();
  // The box text is the number and the description, then a CRLF, then "Routine:" with the routine
  // text.
  EXPECT_EQ(box.text, "9 Subscript out of range\r\nRoutine: Errore 9 Subscript out of range in Main");
  EXPECT_EQ(box.title, "VORNA");
  EXPECT_EQ(box.buttons, Buttons::Ok);
  EXPECT_EQ(box.icon, BoxIcon::None);
}

TEST_F(ErrorReport, UnwritableLogStillShowsTheBox) {
  // A directory in place of the log makes the append fail. report returns false, but the box is
  // still shown.
  std::filesystem::create_directory(folder.file("VORNA.LOG"));  // a folder where the file should be
  EXPECT_FALSE(reporter.report({1, "x"}, "routine"));
  EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(ErrorReport, AppendLogWritesTheLineWithoutABox) {
  EXPECT_TRUE(reporter.appendLog({0, "Message passed on without analysis"}, "WSKP_DataArrival"));
  EXPECT_EQ(folder.read("VORNA.LOG"), "2026/03/07-09:05:02 - 0 - Message passed on without analysis - WSKP_DataArrival\r\n");
  // appendLog writes the same line format as report but shows no box.
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST(ErrorBoxGate, OneBoxAtATimeAndTheNextSaysHowManyWereOnlyLogged) {
  settings::ErrorBoxGate gate;
  const BoxMessage box{"7 Out of memory\r\nRoutine: x", "VORNA", Buttons::Ok, BoxIcon::None};
  ASSERT_TRUE(gate.admit(box));
  // While a box is open, each further admit returns nothing and counts one error as only logged.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(gate.admit(box)) << "a box is open";
  gate.closed();
  const auto next = gate.admit(box);
  ASSERT_TRUE(next);
  // The count follows a blank line. A count of one uses the singular form, as the next check
  // shows.
  EXPECT_EQ(next->text, box.text + "\r\n\r\n3 more errors were written to VORNA.LOG while the previous box was open.");
  EXPECT_FALSE(gate.admit(box));
  gate.closed();
  EXPECT_EQ(gate.admit(box)->text, box.text + "\r\n\r\n1 more error was written to VORNA.LOG while the previous box was open.");
  // closed resets the count, so the next box carries no note.
  gate.closed();
  EXPECT_EQ(gate.admit(box)->text, box.text) << "nothing was only logged since";
}

}  // namespace
}  // namespace vorna::testing
