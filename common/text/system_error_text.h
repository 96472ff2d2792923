#pragma once
// The system's own text for an error, in UTF-8 on both platforms, for boxes and log
// lines. On Windows std::error_code::message() gives the text in the ANSI code page,
// where an accented message ("Accès refusé") becomes bytes that are not UTF-8.
#include <string>
#include <system_error>

namespace vorna::text {

// The text without the line break and full stop the system may end it with; an error
// the system has no text for, or one of another category, keeps message().
std::string systemErrorText(const std::error_code& error);

}  // namespace vorna::text
