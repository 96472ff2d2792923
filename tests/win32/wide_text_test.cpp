/*
 * Checks that widen and narrow convert between UTF-8 and UTF-16, keeping accents, CR LF and empty
 * text.
 */
#include <gtest/gtest.h>

#include "common/win32/wide_text.h"

namespace vorna::testing {
namespace {

TEST(WideText, InterfaceTextsReachWindowsWithTheirAccents) {
  EXPECT_EQ(win32::widen("gi\xc3\xa0 \xc3\xa8"), L"gi\u00e0 \u00e8");
  EXPECT_EQ(win32::widen("a\r\nb"), L"a\r\nb");
  EXPECT_EQ(win32::widen(""), L"");
  EXPECT_EQ(win32::narrow(L"pi\u00f9"), "pi\xc3\xb9");
}

}  // namespace
}  // namespace vorna::testing
