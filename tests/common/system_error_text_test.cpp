#include <gtest/gtest.h>

#include <cerrno>

#include "text/system_error_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vorna::testing {
namespace {

// CTest runs this suite with English system texts (LC_ALL=C under Wine).
TEST(SystemErrorText, TheSystemsTextWithoutLineBreakOrFullStop) {
#ifdef _WIN32
  const int refused = 10061;  // WSAECONNREFUSED, as Winsock reports it
#else
  const int refused = ECONNREFUSED;
#endif
  EXPECT_EQ(text::systemErrorText({refused, std::system_category()}), "Connection refused");
  // An errno value is not a Windows error number: the C library's text stays.
  EXPECT_EQ(text::systemErrorText({EACCES, std::generic_category()}), "Permission denied");
}

#ifdef _WIN32
// Run again by CTest with a French system (win.common_tests.french_system_texts).
TEST(SystemErrorText, AnAccentedSystemTextArrivesAsUtf8) {
  if (PRIMARYLANGID(GetUserDefaultUILanguage()) != LANG_FRENCH) GTEST_SKIP() << "needs French system texts";
  EXPECT_EQ(text::systemErrorText({ERROR_ACCESS_DENIED, std::system_category()}), "Acc\xc3\xa8s refus\xc3\xa9");
}
#endif

}  // namespace
}  // namespace vorna::testing
