/*
 * Checks how an exception that escapes start-up becomes an error number and description through
 * settings::errorInfoOf, and how startup::reportEscaped hands it to an ErrorReporter. The reporter
 * writes one log line and shows one dialog, both naming the routine.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <system_error>

#include "startup/escaped_exception.h"
#include "support/fakes.h"
#include "support/temp_folder.h"

namespace vorna::testing {
namespace {

TEST(EscapedException, EachKindHasItsNumberAndDescription) {
  struct Case {
    std::exception_ptr escaped;
    int number;
    std::string description;
  };
  // A std::bad_alloc expects 7, and std::length_error and std::runtime_error expect 51 with their
  // what() text. A std::system_error expects its code's value and "what: message". A thrown value
  // that is not an exception, such as the int 42, expects 51 and "Internal error".
  const Case cases[] = {
      {std::make_exception_ptr(std::bad_alloc()), 7, "Out of memory"},
      {std::make_exception_ptr(std::length_error("vector::reserve")), 51, "vector::reserve"},
      {std::make_exception_ptr(std::runtime_error("Local port 7501 cannot be opened")), 51,
       "Local port 7501 cannot be opened"},
      {std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::too_many_files_open), "accept")),
       static_cast<int>(std::errc::too_many_files_open),
       "accept: " + std::make_error_code(std::errc::too_many_files_open).message()},
      {std::make_exception_ptr(42), 51, "Internal error"},
  };
  for (const auto& c : cases) {
    const auto error = settings::errorInfoOf(c.escaped);
    EXPECT_EQ(error.number, c.number) << c.description;
    EXPECT_EQ(error.description, c.description);
  }
}

TEST(EscapedException, ReportedThroughTheErrorReportWithItsRoutine) {
  TempFolder folder;
  fs::StdFileSystem files;
  FixedClock clock{{2026, 3, 7, 9, 5, 2, 6}};
  RecordingDialogs dialogs;
  settings::ErrorReporter errors{files, clock, dialogs, folder.programFolder()};
  startup::reportEscaped(errors, std::make_exception_ptr(std::bad_alloc()), "Main");
  // The log line holds the time stamp from the fixed clock, then the number, the description and
  // the routine text, each separated by " - ".
  EXPECT_EQ(folder.read("VORNA.LOG"), "2026/03/07-09:05:02 - 7 - Out of memory - Errore 7 Out of memory in Main\r\n");
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, "7 Out of memory\r\nRoutine: Errore 7 Out of memory in Main");
}

}  // namespace
}  // namespace vorna::testing
